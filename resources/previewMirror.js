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
    var orders = new Map(); // id -> place in document order, as last reported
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

    // One reported element with the text it is compared by (its fields and its
    // place in document order).
    function measure(element, order, sx, sy) {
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
        return {
            id: id, uid: uid, tag: tag, cls: cls, parent: parentId, box: [x, y, rect.width, rect.height],
            text: uid + '|' + tag + '|' + cls + '|' + parentId + '|' + x + ',' + y + ',' + rect.width + ','
                + rect.height + '|' + order
        };
    }

    // Every reported element in document order: a page of 1,000 blocks has
    // several thousand.
    function collect() {
        var sx = window.scrollX, sy = window.scrollY;
        var found = [];
        var all = document.getElementsByTagName('*');
        for (var i = 0; i < all.length; ++i) {
            if (isReported(all[i]))
                found.push(measure(all[i], found.length, sx, sy));
        }
        return found;
    }

    // What decides whether a write moved anything outside the written
    // element: its border box, its margins and the document's size. Reading it
    // before a write costs no layout, as the last report left layout clean.
    function footprint(element) {
        var rect = element.getBoundingClientRect();
        var style = window.getComputedStyle(element);
        var root = document.documentElement;
        return [rect.left, rect.top, rect.width, rect.height, style.marginTop, style.marginRight, style.marginBottom,
            style.marginLeft, root.scrollWidth, root.scrollHeight].join(',');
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

    // Sends what changed inside the given elements' subtrees, the rest of the
    // page being known to stand still. Answers false when it cannot tell (an
    // element it has not reported before), so the caller reports everything.
    function reportWithin(elements) {
        var sx = window.scrollX, sy = window.scrollY;
        var changed = [];
        var seen = new Set();
        for (var i = 0; i < elements.length; ++i) {
            var subtree = [elements[i]];
            var below = elements[i].getElementsByTagName('*');
            for (var j = 0; j < below.length; ++j)
                subtree.push(below[j]);
            for (var k = 0; k < subtree.length; ++k) {
                var element = subtree[k];
                if (!isReported(element) || seen.has(element))
                    continue;
                seen.add(element);
                var order = orders.get(idOf(element));
                if (order === undefined)
                    return false;
                var item = measure(element, order, sx, sy);
                if (last.get(item.id) !== item.text)
                    changed.push(item);
            }
        }
        var message = frame('delta');
        message.elements = changed.map(function (item) {
            last.set(item.id, item.text);
            return entry(item, true, orders.get(item.id));
        });
        message.removed = [];
        bridge.report(JSON.stringify(message));
        return true;
    }

    function report() {
        scheduled = false;
        if (!bridge)
            return;
        var found = collect();
        var now = new Map();
        orders = new Map();
        found.forEach(function (item, order) {
            orders.set(item.id, order);
        });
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

    // Timers never fire here: with page scripts off the engine drops every
    // timer callback, in this world too. A message on a channel of our own is
    // delivered as an event, which this world still gets, one task later as a
    // zero timeout would be. Left waiting, a report would never come, and each
    // later write would measure the whole page.
    var wake = new MessageChannel();
    wake.port1.onmessage = report;

    function scheduleReport() {
        if (scheduled)
            return;
        scheduled = true;
        wake.port2.postMessage(null);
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

    // Class and style writes that leave the written element's footprint as it
    // was can only have moved what lies inside it, so only those subtrees are
    // measured again; a selection click on 1,000 blocks would otherwise measure
    // thousands of elements. Any other write reports everything.
    function apply(writes) {
        var local = last !== null && !scheduled;
        var touched = [];
        var before = [];
        writes.forEach(function (write) {
            if (write.op === 'body') {
                local = false;
                replaceBody(write.value);
                return;
            }
            var element = document.getElementById(write.id);
            if (!element)
                return;
            if (local && (write.op === 'class' || write.op === 'style')) {
                if (touched.indexOf(element) < 0) {
                    touched.push(element);
                    before.push(footprint(element));
                }
            } else {
                local = false;
            }
            if (write.op === 'class')
                element.setAttribute('class', write.value);
            else if (write.op === 'style')
                element.style.setProperty(write.property, write.value, '');
            else if (write.op === 'outer')
                element.outerHTML = write.value;
            else if (write.op === 'inner')
                element.innerHTML = write.value;
        });
        for (var i = 0; local && i < touched.length; ++i)
            local = footprint(touched[i]) === before[i];
        // At once, not on a timer: the editor waits for this snapshot to read
        // what it wrote.
        if (!(local && bridge && reportWithin(touched)))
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
