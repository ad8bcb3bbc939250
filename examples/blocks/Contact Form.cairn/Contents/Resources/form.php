<?php
$recipient = '%id=recipient%';
$folder = '%id=attachmentFolder%';
if (!empty($_POST['message'])) { mail($recipient, '%id=subjectLine%', $_POST['message']); }
?>
