window.cairnsGalleries = window.cairnsGalleries || [];
