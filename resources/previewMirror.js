// The editor's script in the preview. It runs in the editor's own script world
// (page scripts are off) and does two jobs: it applies the editor's writes, and
// it reports the layout of every element with an id or a "tag" attribute so the
// editor can answer hit tests and box reads without asking the page.
// The first report after a load is full; later ones carry only what changed.
(function () {
    'use strict';
    if (window.cairnsPreview)
        return;

    var bridge = null;
    // Generations go on rising across the documents of one view: the editor
    // drops a report whose generation is not above the last one it took.
    var generation = Date.now() * 1000;
    var last = null; // id -> the entry's text, as last reported
    var scheduled = false;
    var synthetic = new WeakMap();
    var syntheticCount = 0;

    function idOf(element) {
        if (element.id)
            return element.id;
        var id = synthetic.get(element);
        if (!id) {
            id = '#' + (++syntheticCount);
            synthetic.set(element, id);
        }
        return id;
    }

    function isReported(element) {
        return !!element.id || element.hasAttribute('tag');
    }

    function collect() {
        var sx = window.scrollX, sy = window.scrollY;
        var entries = [];
        var reportedAncestor = new Map(); // element -> id of itself or its nearest reported ancestor
        var all = document.getElementsByTagName('*');
        for (var i = 0; i < all.length; ++i) {
            var element = all[i];
            var parent = element.parentElement;
            var parentId = parent ? (reportedAncestor.get(parent) || '') : '';
            if (!isReported(element)) {
                reportedAncestor.set(element, parentId);
                continue;
            }
            var id = idOf(element);
            reportedAncestor.set(element, id);
            var rect = element.getBoundingClientRect();
            entries.push({
                id: id,
                uid: element.getAttribute('uid') || '',
                tag: element.getAttribute('tag') || '',
                'class': element.getAttribute('class') || '',
                parent: parentId,
                box: [rect.left + sx, rect.top + sy, rect.width, rect.height]
            });
        }
        return entries;
    }

    function frame(kind) {
        var root = document.documentElement;
        return {
            kind: kind,
            generation: ++generation,
            scroll: [window.scrollX, window.scrollY],
            contentSize: [Math.max(root.scrollWidth, window.innerWidth), Math.max(root.scrollHeight, window.innerHeight)],
            viewport: [window.innerWidth, window.innerHeight]
        };
    }

    function report() {
        scheduled = false;
        if (!bridge)
            return;
        var entries = collect();
        var now = new Map();
        var message;
        if (last === null) {
            message = frame('full');
            message.elements = entries;
            entries.forEach(function (entry, order) { now.set(entry.id, JSON.stringify(entry) + '|' + order); });
        } else {
            message = frame('delta');
            message.elements = [];
            entries.forEach(function (entry, order) {
                // The order is part of what is compared: an insertion moves
                // every later element.
                var text = JSON.stringify(entry) + '|' + order;
                now.set(entry.id, text);
                if (last.get(entry.id) !== text) {
                    entry.order = order;
                    message.elements.push(entry);
                }
            });
            message.removed = [];
            last.forEach(function (text, id) {
                if (!now.has(id))
                    message.removed.push(id);
            });
        }
        last = now;
        bridge.report(JSON.stringify(message));
    }

    function scheduleReport() {
        if (scheduled)
            return;
        scheduled = true;
        setTimeout(report, 0);
    }

    function replaceBody(markup) {
        var parsed = new DOMParser().parseFromString('<html>' + markup + '</html>', 'text/html').body;
        var body = document.body;
        while (body.attributes.length > 0)
            body.removeAttribute(body.attributes[0].name);
        for (var i = 0; i < parsed.attributes.length; ++i)
            body.setAttribute(parsed.attributes[i].name, parsed.attributes[i].value);
        body.innerHTML = parsed.innerHTML;
    }

    function apply(writes) {
        writes.forEach(function (write) {
            if (write.op === 'body') {
                replaceBody(write.value);
                return;
            }
            var element = document.getElementById(write.id);
            if (!element)
                return;
            if (write.op === 'class')
                element.setAttribute('class', write.value);
            else if (write.op === 'style')
                element.style.setProperty(write.property, write.value, '');
            else if (write.op === 'outer')
                element.outerHTML = write.value;
            else if (write.op === 'inner')
                element.innerHTML = write.value;
        });
        // At once, not on a timer: the editor waits for this snapshot to read
        // what it wrote.
        report();
    }

    window.cairnsPreview = { apply: apply, report: report };

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.cairnsMirror;
        report();
    });
    window.addEventListener('resize', scheduleReport);
    window.addEventListener('scroll', scheduleReport);
    window.addEventListener('load', scheduleReport);
    // Images and fonts change boxes when they arrive.
    document.addEventListener('load', scheduleReport, true);
    document.addEventListener('error', scheduleReport, true);
    if (document.fonts)
        document.fonts.addEventListener('loadingdone', scheduleReport);
})();
