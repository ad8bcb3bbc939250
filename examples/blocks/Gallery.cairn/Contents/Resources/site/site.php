<?php $cairnsGalleryCount = 0; ?>
