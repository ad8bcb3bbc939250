#pragma once

#include <QString>
#include <QStringList>

// The fixed texts of the published and preview markup, copied verbatim: the
// spacing, hyphen runs and spellings are part of the output. "%@" and "%0d"
// mark the values filled in, in order, by QJNodeLiterals::format ("%%" is one "%").
// The closure texts take the whole script member ("cairns.x" or cairns["x-y"]).
namespace QJNodeLiterals {

inline constexpr char outerOpen[] =
    "%@<div id='%@' class='cairns_out'><div id='%@' class='cairns_in %@'>%@";
inline constexpr char outerClose[] =
    "%@</div></div>%@";
inline constexpr char emptyContent[] =
    "<div class='slice empty out'><div class='slice empty in'></div></div>";
inline constexpr char percentWidth[] =
    "\twidth: %0d%%;\n";
inline constexpr char pixelWidth[] =
    "\twidth: %0dpx;\n";
inline constexpr char floatLeft[] =
    "\tfloat: left;\n";
inline constexpr char marginLeft[] =
    "\tmargin-left:0;\n";
inline constexpr char marginRight[] =
    "\tmargin-right:0;\n";
inline constexpr char backgroundColor[] =
    "\tbackground-color: %@;\n";
inline constexpr char backgroundImage[] =
    "\tbackground-image: url(\"%@\");\n";
inline constexpr char border[] =
    "\tborder: %@;\n";
inline constexpr char borderWidth[] =
    "\tborder-width: %@;\n";
inline constexpr char mozRadius[] =
    "\t-moz-border-radius: %@;\n";
inline constexpr char webkitRadius[] =
    "\t-webkit-border-radius: %@;\n";
inline constexpr char radius[] =
    "\tborder-radius: %@;\n";
inline constexpr char margin[] =
    "\tmargin: %@;\n";
inline constexpr char padding[] =
    "\tpadding: %@;\n";
inline constexpr char solid[] =
    "solid %@";
inline constexpr char fourSides[] =
    "%@ %@ %@ %@";
inline constexpr char oneSide[] =
    " %@";
inline constexpr char cssRule[] =
    "\n#%@ {\n%@}\n";
inline constexpr char closureHead[] =
    "// Javascript for %@\n// ---------------------------------------------------------------------\n\n// Each cairn has its own object with its own namespace.  The name of\n// that object is the same as the cairn's id.\n%@ = {};\n\n// A closure is defined and assigned to the cairn's object.  The object\n// is also passed in as 'cairn' which gives you a shorthand for referring\n// to this object from elsewhere.\n%@ = (function(cairn) {\n\n";
inline constexpr char closureJQuery[] =
    "\t// When jQuery is used it will be available as $ and jQuery but only\n\t// inside the closure.\n\tvar jQuery = cairns.jQuery;\n\tvar $ = jQuery;\n\t\n";
inline constexpr char closureTail[] =
    "\n\treturn cairn;\n})(%@);\n\n\n";
inline constexpr char pageScriptHead[] =
    "\n// 'cairns' is the Cairns global object.\n// All of the other Cairns related Javascript will \n// be attatched to it.\nvar cairns = {};\n\n";
inline constexpr char pageScriptJQuery[] =
    "\n// this call to jQuery gives us access to the globaal\n// jQuery object. \n// 'noConflict' removes the '$' variable.\n// 'true' removes the 'jQuery' variable.\n// removing these globals reduces conflicts with other \n// jQuery versions that might be running on this page.\ncairns.jQuery = jQuery.noConflict(true);\n\n";
inline constexpr char previewBox[] =
    "<div style='position:relative;display:block;background-color:rgba(128, 128, 128, 0.25);-webkit-border-radius:5px;color:rgba(255, 255, 255, 0.5);font-family:\"Lucida Grande\";font-size:32pt;text-align:center;padding:20px;margin:10px;text-shadow: 0px -1px 1px rgba(0, 0, 0, 0.75);border:2px solid  rgba(0, 0, 0, 0.25);'>%@<br><span style='color:rgba(255, 255, 255, 1);font-size:14pt;padding:20px;margin:10px;text-shadow: 0px 0px 0px rgba(0, 0, 0, 0);'>Disabled in edit mode.</span><br><!-- ";

inline constexpr char comment[] = "<!-- %@ Container (%@) -->";

// Fills "%@" and "%0d" with the values in order; "%%" gives "%". Values are
// put in once, so a value holding "%@" stays as it is.
QString format(const char *pattern, const QStringList &values);

} // namespace QJNodeLiterals
