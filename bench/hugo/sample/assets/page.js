
// 'cairns' is the Cairns global object.
// All of the other Cairns related Javascript will 
// be attatched to it.
var cairns = {};


// this call to jQuery gives us access to the globaal
// jQuery object. 
// 'noConflict' removes the '$' variable.
// 'true' removes the 'jQuery' variable.
// removing these globals reduces conflicts with other 
// jQuery versions that might be running on this page.
cairns.jQuery = jQuery.noConflict(true);

{{ template "closure" (dict "name" "org_example_cairns_headline" "body" "document.documentElement.classList.add('has-headlines');\n") }}
{{- template "blocks" .blocks }}
{{- define "blocks" }}{{ range . }}{{ $id := printf "cairns_in_%d_1" (int .id) }}
{{- if eq .k "headline" }}{{ template "closure" (dict "name" $id "body" (printf "var headline = document.getElementById('%s');\n" $id)) }}
{{- else if eq .k "greeter" }}{{ template "closure" (dict "name" $id "jQuery" true "body" (printf `// Runs once the page's markup is in place: paints this block's greeting, so a
// reader sees the script has run.
$('#%s .greeter-text').css('background-color', '%s');
` $id (lower .mark))) }}
{{- else if eq .k "panel" }}{{ template "blocks" .slice }}
{{- else if eq .k "columns" }}{{ range .columns }}{{ template "blocks" . }}{{ end }}
{{- end }}{{ end }}{{ end }}
{{- define "closure" }}// Javascript for {{ .name }}
// ---------------------------------------------------------------------

// Each cairn has its own object with its own namespace.  The name of
// that object is the same as the cairn's id.
cairns.{{ .name }} = {};

// A closure is defined and assigned to the cairn's object.  The object
// is also passed in as 'cairn' which gives you a shorthand for referring
// to this object from elsewhere.
cairns.{{ .name }} = (function(cairn) {

{{ if .jQuery }}	// When jQuery is used it will be available as $ and jQuery but only
	// inside the closure.
	var jQuery = cairns.jQuery;
	var $ = jQuery;
	
{{ end }}{{ .body }}
	return cairn;
})(cairns.{{ .name }});


{{ end -}}
