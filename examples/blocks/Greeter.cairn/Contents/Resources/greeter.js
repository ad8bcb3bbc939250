// Runs once the page's markup is in place: paints this block's greeting, so a
// reader sees the script has run.
$('#%id% .greeter-text').css('background-color', '%id=markColour%');
