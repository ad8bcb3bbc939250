document.documentElement.classList.add('has-headlines');
