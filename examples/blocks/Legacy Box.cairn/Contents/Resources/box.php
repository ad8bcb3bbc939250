<?php /* %id=caption% */ ?>
