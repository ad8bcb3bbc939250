document.getElementById('%id%').dataset.subject = '%id=subjectLine%';
