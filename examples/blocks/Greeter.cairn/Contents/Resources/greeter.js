// Runs once the page's markup is in place: writes the greeting into this
// block and paints it, so a reader sees the script has run.
$('#%id% .greeter-text')
    .text('%id=greeting%, from block %id%')
    .css('background-color', '%id=markColour%');
