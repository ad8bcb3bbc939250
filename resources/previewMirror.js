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
    var last = null; // id -> the measured element, as last reported
    var orders = new Map(); // id -> place in document order, as last reported
    // The measured elements as last reported, in document order; each knows
    // where its subtree ends in that order.
    var found = [];
    var scheduled = false;
    // Set when a picture or a font came in since the report was scheduled.
    var arrived = false;
    // The view when the last report was sent.
    var reportedView = '';
    // Set when the document changed where no write of ours changed it.
    var unplaced = false;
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

    // An element laid out as its children only (a container: the style sheet
    // gives it no box, so that its blocks stand as published) is where its
    // children are, for hit tests and drops: the box round them.
    function boxOf(element) {
        var rect = element.getBoundingClientRect();
        if (rect.width !== 0 || rect.height !== 0 || window.getComputedStyle(element).display !== 'contents')
            return rect;
        var left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity;
        for (var child = element.firstElementChild; child; child = child.nextElementSibling) {
            var inner = boxOf(child);
            if (inner.width === 0 && inner.height === 0)
                continue;
            left = Math.min(left, inner.left);
            top = Math.min(top, inner.top);
            right = Math.max(right, inner.left + inner.width);
            bottom = Math.max(bottom, inner.top + inner.height);
        }
        if (left === Infinity)
            return rect;
        return { left: left, top: top, width: right - left, height: bottom - top };
    }

    // One reported element: its fields and its place in document order.
    function measure(element, order, sx, sy) {
        var parent = element.parentElement;
        while (parent && !isReported(parent))
            parent = parent.parentElement;
        var rect = boxOf(element);
        var id = idOf(element);
        var uid = element.getAttribute('uid') || '';
        var tag = element.getAttribute('tag') || '';
        var cls = element.getAttribute('class') || '';
        var parentId = parent ? idOf(parent) : '';
        var x = rect.left + sx, y = rect.top + sy;
        return { id: id, uid: uid, tag: tag, cls: cls, parent: parentId, box: [x, y, rect.width, rect.height], order: order,
            element: element, above: parent, end: order + 1, hangs: hangsOut(element),
            font: tag === 'node' && !cls ? fontOf(element) : '' };
    }

    // The text style an element's content is drawn in, for the in-place
    // editor to draw the same: the content elements only (tag "node" without
    // a class), a few of the page's elements. Family, pixel size, colour
    // (red, green, blue and alpha from 0 to 255), line height in pixels (0
    // where it is "normal": the face's own) and the padding and border on the
    // left, top, right and bottom that put the text inside the box, in one
    // text, so that a report compares it as one field.
    function fontOf(element) {
        var style = window.getComputedStyle(element);
        var colour = (style.color.match(/[\d.]+/g) || ['0', '0', '0']).map(Number);
        var alpha = colour.length > 3 ? Math.round(colour[3] * 255) : 255;
        var inset = function (side) {
            return (parseFloat(style['padding' + side]) || 0) + (parseFloat(style['border' + side + 'Width']) || 0);
        };
        return JSON.stringify([style.fontFamily, parseFloat(style.fontSize) || 0, colour[0], colour[1], colour[2], alpha,
            parseFloat(style.lineHeight) || 0, inset('Left'), inset('Top'), inset('Right'), inset('Bottom')]);
    }

    // Field by field: building a text to compare costs more than measuring on
    // a page of thousands of elements.
    function same(before, item) {
        return before.order === item.order && before.box[0] === item.box[0] && before.box[1] === item.box[1]
            && before.box[2] === item.box[2] && before.box[3] === item.box[3] && before.cls === item.cls
            && before.uid === item.uid && before.tag === item.tag && before.parent === item.parent
            && before.font === item.font;
    }

    // The reported elements inside an element (itself not included), measured,
    // in document order from `order`, each with the end of its subtree.
    function collectWithin(root, order, sx, sy) {
        var items = [];
        var all = root.getElementsByTagName('*');
        for (var i = 0; i < all.length; ++i) {
            if (isReported(all[i]))
                items.push(measure(all[i], order + items.length, sx, sy));
        }
        // Every element's nearest reported ancestor is still open when the
        // element comes, so the ones that are not its ancestors have ended.
        var open = [];
        items.forEach(function (item) {
            while (open.length && open[open.length - 1].element !== item.above)
                open.pop().end = item.order;
            open.push(item);
        });
        open.forEach(function (item) {
            item.end = order + items.length;
        });
        return items;
    }

    // Every reported element in document order: a page of 1,000 blocks has
    // several thousand.
    function collect() {
        return collectWithin(document, 0, window.scrollX, window.scrollY);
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
        if (item.font)
            result.font = item.font;
        if (withOrder)
            result.order = order;
        return result;
    }

    function send(message) {
        bridge.report(JSON.stringify(message));
        reportedView = viewOf();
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

    // Every change to the document shows here, the editor's writes and any
    // other, so a report after a write knows where the page changed.
    var mutations = new MutationObserver(function () {
        // Delivered a task after the change, which was none of ours: the
        // next report measures everything.
        unplaced = true;
    });

    function forgetMutations() {
        mutations.takeRecords();
    }

    // Sends what changed inside the given elements' subtrees, the rest of the
    // page being known to stand still. Answers false when it cannot tell (an
    // element it has not reported before), so the caller reports everything.
    function reportWithin(elements) {
        var sx = window.scrollX, sy = window.scrollY;
        var measured = new Map(); // id -> item
        for (var i = 0; i < elements.length; ++i) {
            var order = orders.get(idOf(elements[i]));
            if (order === undefined)
                return false;
            var items = [measure(elements[i], order, sx, sy)].concat(collectWithin(elements[i], order + 1, sx, sy));
            items[0].end = order + items.length;
            for (var k = 0; k < items.length; ++k) {
                if (orders.get(items[k].id) !== items[k].order)
                    return false;
                measured.set(items[k].id, items[k]);
            }
        }
        var message = frame('delta');
        message.elements = [];
        measured.forEach(function (item) {
            if (!same(last.get(item.id), item))
                message.elements.push(entry(item, true, item.order));
            found[item.order] = item;
            last.set(item.id, item);
        });
        message.removed = [];
        forgetMutations();
        send(message);
        return true;
    }

    // How far an element moved when moving is all that changed about it, with
    // the old box plus the offset giving the new box exactly as the editor
    // adds them; null otherwise.
    function offsetOf(before, item) {
        if (before.order !== item.order || before.uid !== item.uid || before.tag !== item.tag
            || before.cls !== item.cls || before.parent !== item.parent || before.font !== item.font
            || before.box[2] !== item.box[2]
            || before.box[3] !== item.box[3])
            return null;
        var dx = item.box[0] - before.box[0], dy = item.box[1] - before.box[1];
        if (before.box[0] + dx !== item.box[0] || before.box[1] + dy !== item.box[1])
            return null;
        return [dx, dy];
    }

    // The changes of one report: entries for elements that changed, and runs
    // of elements that only moved, all by one offset. A size change moves
    // everything after it: thousands of elements on a long page, all by the
    // same offset, which go as one shift (the elements at orders
    // order .. order + count - 1 moved by `by`) in place of an entry for each.
    function Changes() {
        this.elements = [];
        this.shifts = [];
        this.run = null;
    }

    // Adds the elements from `order` on, `count` of them, moved by `by`: to
    // the last run when they follow it and moved as far.
    Changes.prototype.moved = function (order, count, by) {
        var run = this.run;
        if (run && run.order + run.count === order && run.by[0] === by[0] && run.by[1] === by[1]) {
            run.count += count;
        } else {
            this.run = { order: order, count: count, by: by };
            this.shifts.push(this.run);
        }
    };

    // Adds an element measured again: nothing when it stands as it was.
    Changes.prototype.measured = function (before, item) {
        if (before && same(before, item))
            return;
        var by = before ? offsetOf(before, item) : null;
        if (by)
            this.moved(item.order, 1, by);
        else
            this.elements.push(entry(item, true, item.order));
    };

    // Reports the layout as it stands after a change no write made: what
    // moved or changed size, found by reading the boxes, or everything when
    // the document changed in a way the last report cannot place.
    function reportLayout() {
        scheduled = false;
        arrived = false;
        if (bridge && last !== null && !unplaced && reportChanges(true))
            return;
        report();
    }

    function report() {
        scheduled = false;
        arrived = false;
        if (!bridge)
            return;
        var items = collect();
        forgetMutations();
        unplaced = false;
        var now = new Map();
        orders = new Map();
        items.forEach(function (item) {
            orders.set(item.id, item.order);
            now.set(item.id, item);
        });
        var message;
        if (last === null) {
            message = frame('full');
            message.elements = items.map(function (item) {
                return entry(item, false, 0);
            });
        } else {
            message = frame('delta');
            var changes = new Changes();
            items.forEach(function (item) {
                changes.measured(last.get(item.id), item);
            });
            message.elements = changes.elements;
            message.shifts = changes.shifts;
            message.removed = [];
            last.forEach(function (item, id) {
                if (!now.has(id))
                    message.removed.push(id);
            });
        }
        last = now;
        found = items;
        send(message);
    }

    // The element's measured item as last reported, if it is the same element.
    function reported(element) {
        var order = orders.get(idOf(element));
        return order !== undefined && found[order].element === element ? found[order] : null;
    }

    function holdsStyles(node) {
        if (node.nodeType !== Node.ELEMENT_NODE)
            return false;
        return node.nodeName === 'STYLE' || node.nodeName === 'LINK' || node.getElementsByTagName('style').length > 0
            || node.getElementsByTagName('link').length > 0;
    }

    // Where the document changed since the last report, from its mutation
    // records: the reported elements whose reported descendants are no longer
    // the ones reported (`rebuilt`), and every reported element holding a
    // change (`touched`). Null when a change reaches past what one element
    // holds: style sheets apply anywhere, and a change outside every reported
    // element may move any of them. Reported elements whose attributes, or an
    // ancestor's, changed (`restyled`) may have other styles inside.
    function changedPlaces(records) {
        var rebuilt = new Set();
        var touched = new Set();
        var restyled = new Set();
        for (var i = 0; i < records.length; ++i) {
            var record = records[i];
            var target = record.target;
            // An element that gains or loses its id or tag changes the list of
            // its reported siblings, held by the element above it.
            var structural = record.type === 'childList'
                || (record.type === 'attributes' && (record.attributeName === 'id' || record.attributeName === 'tag'));
            if (record.type === 'attributes' && structural)
                target = target.parentElement;
            if (record.type === 'characterData' && target.parentNode && target.parentNode.nodeName === 'STYLE')
                return null;
            for (var k = 0; record.type === 'childList' && k < record.addedNodes.length; ++k) {
                if (holdsStyles(record.addedNodes[k]))
                    return null;
            }
            for (k = 0; record.type === 'childList' && k < record.removedNodes.length; ++k) {
                if (holdsStyles(record.removedNodes[k]))
                    return null;
            }
            if (!target)
                return null;
            // What a write removed changes nothing where it was; the record of
            // its removal stands for it.
            if (!target.isConnected)
                continue;
            // The nearest reported element above the change as last reported;
            // reported elements the change brought in are passed by, and the
            // holder's subtree is collected anew.
            var holder = null;
            for (var element = target; element && !holder; element = element.parentElement) {
                if (element.nodeType !== Node.ELEMENT_NODE || !isReported(element))
                    continue;
                holder = reported(element);
                structural = structural || !holder;
            }
            if (!holder)
                return null;
            if (structural)
                rebuilt.add(holder);
            else if (record.type === 'attributes')
                restyled.add(holder);
            for (var item = holder; item && !touched.has(item); item = item.above ? reported(item.above) : null)
                touched.add(item);
        }
        return { rebuilt: rebuilt, touched: touched, restyled: restyled };
    }

    // True when the element's content reaches below its box. The body's
    // reaches the document's end, after which nothing comes.
    function hangsOut(element) {
        return element !== document.body && element.scrollHeight > element.clientHeight;
    }

    // True when the element places every reported element inside it: none of
    // them, nor the elements between, is placed by the view instead (fixed to
    // it, or stuck to its edge while the page scrolls), and absolutely placed
    // ones go by the element, which is positioned. Every block of a page of
    // floated columns is static and has none of them: the whole page moves
    // with the block above it.
    function placesSubtree(item) {
        var positioned = window.getComputedStyle(item.element).position !== 'static';
        var passed = new Set([item.element]);
        for (var k = item.order + 1; k < item.end; ++k) {
            for (var element = found[k].element; !passed.has(element); element = element.parentElement) {
                if (!element)
                    return false;
                passed.add(element);
                var position = window.getComputedStyle(element).position;
                if (position === 'fixed' || position === 'sticky' || (position === 'absolute' && !positioned))
                    return false;
            }
        }
        return true;
    }

    // True when the element's subtree moves with it as one piece: it places
    // everything reported inside it, and every reported one lies inside its
    // box (content that overflows, floats among it, may sit by what surrounds
    // the element instead). Whether it places its subtree is kept until a
    // change of attributes at or above it may have changed the styles.
    function carriesSubtree(item) {
        if (item.end === item.order + 1)
            return true;
        if (item.places === undefined)
            item.places = placesSubtree(item);
        if (!item.places)
            return false;
        var box = item.box;
        for (var k = item.order + 1; k < item.end; ++k) {
            var inner = found[k].box;
            if (inner[0] < box[0] || inner[1] < box[1] || inner[0] + inner[2] > box[0] + box[2]
                || inner[1] + inner[3] > box[1] + box[3])
                return false;
        }
        return true;
    }

    // True when every reported element inside the item stands where it stood
    // moved by the offset, its size kept: the subtree moved as one piece,
    // unchanged inside, and goes as a shift. Reading boxes alone costs a
    // fraction of measuring each element again, and a write in the middle of
    // a page of floated columns moves every element after it.
    function movedWhole(item, dx, dy, sx, sy) {
        for (var k = item.order + 1; k < item.end; ++k) {
            var inner = found[k];
            var rect = boxOf(inner.element);
            if (rect.width !== inner.box[2] || rect.height !== inner.box[3] || inner.box[0] + dx !== rect.left + sx
                || inner.box[1] + dy !== rect.top + sy)
                return false;
        }
        return true;
    }

    // Reports what a write changed without measuring the whole page: from the
    // top, an element that holds no change and moved as one piece (or stood
    // still) carries its subtree along; the others are measured and their
    // reported children looked at in turn. Answers false when the changes
    // cannot be placed, so the caller reports everything. After a change no
    // write made (a scroll, a picture or font arriving) `everyBox` is set:
    // each subtree's boxes are read to see that it moved as one piece, as a
    // positioned element's content may have changed where no mutation shows.
    function reportChanges(everyBox) {
        var places = changedPlaces(mutations.takeRecords());
        if (!places)
            return false;
        places.restyled.forEach(function (holder) {
            for (var k = holder.order + 1; k < holder.end; ++k)
                delete found[k].places;
        });
        // Inside a restyled element an inherited style (a colour, a font)
        // may have changed what no box shows.
        var restyledAt = function (order) {
            var inside = false;
            places.restyled.forEach(function (holder) {
                inside = inside || (holder.order < order && order < holder.end);
            });
            return inside;
        };
        var sx = window.scrollX, sy = window.scrollY;
        var now = found.slice();
        var replaced = []; // the items measured anew, in document order
        var fresh = new Set(); // those of them collected anew
        var removed = [];
        var rebuilt = Array.from(places.rebuilt).sort(function (a, b) {
            return a.order - b.order;
        });
        var rebuiltTo = 0; // the end of the last subtree collected anew
        for (var i = 0; i < rebuilt.length; ++i) {
            var holder = rebuilt[i];
            // One inside another holder's subtree was collected with it.
            if (holder.order < rebuiltTo)
                continue;
            rebuiltTo = holder.end;
            var items = collectWithin(holder.element, holder.order + 1, sx, sy);
            // Another count moves the orders of every later element.
            if (items.length !== holder.end - holder.order - 1)
                return false;
            var ids = new Set();
            items.forEach(function (item) {
                now[item.order] = item;
                fresh.add(item);
                ids.add(item.id);
            });
            for (var k = holder.order + 1; k < holder.end; ++k) {
                if (!ids.has(found[k].id))
                    removed.push(found[k].id);
            }
        }
        var changes = new Changes();
        // Content hanging out of the bottom of an element, a float say, can
        // push aside what comes after it, which then may change inside while
        // its box stands: from there on every element is measured.
        var measureFrom = now.length;
        var visit = function (order) {
            var item = now[order];
            // As it was or as it is: either way what follows may have moved.
            var hangs = fresh.has(item) ? item.hangs : hangsOut(item.element);
            if (item.end < measureFrom && (item.hangs || hangs))
                measureFrom = item.end;
            item.hangs = hangs;
            if (fresh.has(item)) {
                changes.measured(last.get(item.id), item);
                replaced.push(item);
            } else {
                var rect = boxOf(item.element);
                var dx = rect.left + sx - item.box[0], dy = rect.top + sy - item.box[1];
                if (order < measureFrom && !places.touched.has(item) && rect.width === item.box[2] && rect.height === item.box[3]
                    && item.box[0] + dx === rect.left + sx && item.box[1] + dy === rect.top + sy
                    && ((!everyBox && carriesSubtree(item)) || (!restyledAt(order) && movedWhole(item, dx, dy, sx, sy)))) {
                    if (dx !== 0 || dy !== 0) {
                        changes.moved(order, item.end - order, [dx, dy]);
                        for (var k = order; k < item.end; ++k) {
                            now[k].box[0] += dx;
                            now[k].box[1] += dy;
                        }
                    }
                    return item.end;
                }
                var measured = measure(item.element, order, sx, sy);
                measured.end = item.end;
                changes.measured(item, measured);
                now[order] = measured;
                replaced.push(measured);
            }
            for (var child = order + 1; child < item.end;)
                child = visit(child);
            return item.end;
        };
        for (var top = 0; top < now.length;)
            top = visit(top);
        removed.forEach(function (id) {
            last.delete(id);
            orders.delete(id);
        });
        replaced.forEach(function (item) {
            last.set(item.id, item);
            orders.set(item.id, item.order);
        });
        found = now;
        var message = frame('delta');
        message.elements = changes.elements;
        message.shifts = changes.shifts;
        message.removed = removed;
        send(message);
        return true;
    }

    // Timers never fire here: with page scripts off the engine drops every
    // timer callback, in this world too. A message on a channel of our own is
    // delivered as an event, which this world still gets, one task later as a
    // zero timeout would be. Left waiting, a report would never come, and each
    // later write would measure the whole page.
    var wake = new MessageChannel();
    wake.port1.onmessage = function () {
        if (!scheduled)
            return;
        // A write's own report has measured the page after the write: the
        // scroll, resize and size events that follow it (and a scroll the
        // editor asked for and reported at once) change nothing since.
        if (laidOutSinceReport())
            reportLayout();
        else
            scheduled = false;
    };

    // True when boxes may have changed since the last report where no write
    // changed them.
    function laidOutSinceReport() {
        return scheduled && (arrived || viewOf() !== reportedView);
    }

    // The view as the page's scroll, resize and size events see it.
    function viewOf() {
        var root = document.documentElement;
        return [window.scrollX, window.scrollY, window.innerWidth, window.innerHeight, root.clientWidth,
            root.clientHeight, root.scrollWidth, root.scrollHeight].join(',');
    }

    function scheduleReport() {
        if (scheduled)
            return;
        scheduled = true;
        wake.port2.postMessage(null);
    }

    // Something arrived that may change boxes where the view stays as it was.
    function scheduleArrival() {
        arrived = true;
        scheduleReport();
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

    // The reported elements inside an element, the element included, by id
    // in document order.
    function reportedWithin(element) {
        var ids = isReported(element) ? [idOf(element)] : [];
        var below = element.getElementsByTagName('*');
        for (var i = 0; i < below.length; ++i) {
            if (isReported(below[i]))
                ids.push(idOf(below[i]));
        }
        return ids.join('\n');
    }

    // Markup that brings or takes style sheets may change any element of the
    // page, however little the written element changes.
    function restyles(write, element) {
        return (write.op === 'outer' || write.op === 'inner')
            && (holdsStyles(element) || /<(style|link)\b/i.test(write.value));
    }

    // Writes that leave each written element's footprint and the reported
    // elements inside it as they were can only have moved what lies inside
    // it, so only those subtrees are measured again; a selection click or a
    // block's markup written again on 1,000 blocks would otherwise measure
    // thousands of elements. A markup write keeps its reported elements only
    // where all of them have ids of their own. Other writes report what their
    // mutations reached, or everything when that cannot be told.
    function apply(writes) {
        var known = last !== null && !unplaced;
        // Read before the writes change the view.
        var laidOut = laidOutSinceReport();
        var local = known && !laidOut;
        var written = []; // ids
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
            // After a load the editor sets every block's classes again, most
            // of them to what the markup already holds: thousands of writes
            // on a long page, each of which would otherwise lay the page out.
            if (write.op === 'class' && element.getAttribute('class') === write.value)
                return;
            if (restyles(write, element))
                local = false;
            if (local && written.indexOf(write.id) < 0) {
                written.push(write.id);
                before.push(footprint(element) + '\n' + reportedWithin(element));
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
        var touched = [];
        for (var i = 0; local && i < written.length; ++i) {
            var element = document.getElementById(written[i]);
            local = !!element && footprint(element) + '\n' + reportedWithin(element) === before[i];
            touched.push(element);
        }
        // At once, not on a timer: the editor waits for this snapshot to read
        // what it wrote.
        if (!bridge)
            return;
        if (local && reportWithin(touched))
            return;
        if (known && reportChanges(laidOut)) {
            // What the scheduled report would have read, this one has.
            if (laidOut)
                scheduled = arrived = false;
            return;
        }
        report();
    }

    window.cairnsPreview = { apply: apply, report: reportLayout };

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.cairnsMirror;
        report();
    });
    mutations.observe(document, { childList: true, subtree: true, attributes: true, characterData: true });
    window.addEventListener('resize', scheduleReport);
    // The page's width changes without a resize of the window when its
    // scroll bar comes or goes (a centred block then moves sideways), and its
    // height when content grows after a load.
    if (window.ResizeObserver)
        new ResizeObserver(scheduleReport).observe(document.documentElement);
    window.addEventListener('scroll', scheduleReport);
    window.addEventListener('load', scheduleArrival);
    // Images and fonts change boxes when they arrive.
    document.addEventListener('load', scheduleArrival, true);
    document.addEventListener('error', scheduleArrival, true);
    if (document.fonts)
        document.fonts.addEventListener('loadingdone', scheduleArrival);
})();
