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

    // Every reported element in document order, each with the text it is
    // compared by (its fields and its place), built without an object per
    // element: a page of 1,000 blocks has several thousand.
    function collect() {
        var sx = window.scrollX, sy = window.scrollY;
        var found = [];
        var all = document.getElementsByTagName('*');
        for (var i = 0; i < all.length; ++i) {
            var element = all[i];
            if (!isReported(element))
                continue;
            var parent = element.parentElement;
            while (parent && !isReported(parent))
                parent = parent.parentElement;
            var rect = element.getBoundingClientRect();
            var id = idOf(element);
            var uid = element.getAttribute('uid') || '';
            var tag = element.getAttribute('tag') || '';
            var cls = element.getAttribute('class') || '';
            var parentId = parent ? idOf(parent) : '';
            var x = rect.left + sx, y = rect.top + sy;
            found.push({
                id: id, uid: uid, tag: tag, cls: cls, parent: parentId, box: [x, y, rect.width, rect.height],
                text: uid + '|' + tag + '|' + cls + '|' + parentId + '|' + x + ',' + y + ',' + rect.width + ','
                    + rect.height + '|' + found.length
            });
        }
        return found;
    }

    function entry(item, withOrder, order) {
        var result = { id: item.id, uid: item.uid, tag: item.tag, 'class': item.cls, parent: item.parent, box: item.box };
        if (withOrder)
            result.order = order;
        return result;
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
        var found = collect();
        var now = new Map();
        var message;
        if (last === null) {
            message = frame('full');
            message.elements = found.map(function (item) {
                now.set(item.id, item.text);
                return entry(item, false, 0);
            });
        } else {
            message = frame('delta');
            message.elements = [];
            found.forEach(function (item, order) {
                now.set(item.id, item.text);
                if (last.get(item.id) !== item.text)
                    message.elements.push(entry(item, true, order));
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
