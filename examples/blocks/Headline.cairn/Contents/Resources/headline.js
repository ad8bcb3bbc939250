var headline = document.getElementById('%id%');
