// The page half of the mini-app bridge: injected into every mini-app page before its own scripts
// run. Defines window.Ravlo at once; messages wait in a queue until the host's channel is
// connected (window.__ravloConnect), then go out in order. Replies come back through
// window.__ravloReply.
(function () {
    'use strict';
    if (window.Ravlo)
        return;

    // Messages posted before the channel is up; a page that never gets one cannot grow it without
    // end.
    var MAX_QUEUED = 1000;
    var queue = [];
    var send = null;

    function post(message) {
        if (send) {
            try { send(message); } catch (e) {}
            return true;
        }
        if (queue.length >= MAX_QUEUED)
            return false;
        queue.push(message);
        return true;
    }

    window.__ravloConnect = function (transport) {
        if (send || typeof transport !== 'function')
            return;
        send = transport;
        var waiting = queue;
        queue = [];
        for (var i = 0; i < waiting.length; ++i) {
            try { transport(waiting[i]); } catch (e) {}
        }
    };

    function text(value) {
        return String(value);
    }

    function textOrEmpty(value) {
        return value === undefined || value === null ? '' : String(value);
    }

    function requestId() {
        return 'qd_' + Math.random().toString(36).slice(2) + Date.now().toString(36);
    }

    function message(type, extra, id) {
        var out = { type: type };
        if (id !== undefined)
            out.id = id;
        if (extra) {
            for (var key in extra) {
                if (Object.prototype.hasOwnProperty.call(extra, key))
                    out[key] = extra[key];
            }
        }
        return out;
    }

    var pending = Object.create(null);
    window.__ravloPending = pending;

    // A property `id` in `extra` (a notification's own id) replaces the request id, and the host
    // answers under the id it received, so the promise waits under that id. Two requests waiting
    // under one id both settle with its answer.
    function req(type, extra) {
        return new Promise(function (resolve, reject) {
            var out = message(type, extra, requestId());
            var key = String(out.id);
            var earlier = pending[key];
            pending[key] = earlier ? {
                resolve: function (value) { earlier.resolve(value); resolve(value); },
                reject: function (error) { earlier.reject(error); reject(error); }
            } : { resolve: resolve, reject: reject };
            if (!post(out)) {
                delete pending[key];
                reject(new Error('Ravlo is not connected'));
            }
        });
    }

    function fire(type, extra) {
        post(message(type, extra));
    }

    window.__ravloReply = function (msg) {
        if (!msg || typeof msg !== 'object')
            return;
        var key = String(msg.id);
        var entry = pending[key];
        if (!entry)
            return;
        delete pending[key];
        if (msg.ok === true) {
            entry.resolve(msg.value);
        } else {
            var reason = msg.value === undefined || msg.value === null ? '' : String(msg.value);
            entry.reject(new Error(reason || 'Ravlo error'));
        }
    };

    function encodeStore(value) {
        if (typeof value === 'string')
            return value;
        try {
            var json = JSON.stringify(value);
            if (json !== undefined)
                return json;
        } catch (e) {}
        return String(value);
    }

    function decodeStore(value) {
        if (typeof value !== 'string')
            return value;
        try {
            return JSON.parse(value);
        } catch (e) {
            return value;
        }
    }

    var lastAutoHeight = 0;
    var autoFitLocked = false;

    function measureContentHeight() {
        var body = document.body;
        if (!body)
            return 0;
        var bottom = 0;
        var children = body.children || [];
        for (var i = 0; i < children.length; ++i) {
            var child = children[i];
            var margin = parseFloat(window.getComputedStyle(child).marginBottom);
            var childBottom = child.offsetTop + child.offsetHeight + (isNaN(margin) ? 0 : margin);
            if (childBottom > bottom)
                bottom = childBottom;
        }
        if (bottom <= 0)
            bottom = Math.max(body.scrollHeight, body.offsetHeight);
        return Math.ceil(bottom);
    }

    function autoFit() {
        if (autoFitLocked)
            return;
        var height = measureContentHeight();
        if (height < 48 || Math.abs(height - lastAutoHeight) < 2)
            return;
        lastAutoHeight = height;
        fire('resize', { height: height, lock: false });
    }

    function startAutoFit() {
        autoFit();
        try {
            if (typeof ResizeObserver === 'function' && document.body) {
                var observer = new ResizeObserver(function () { autoFit(); });
                observer.observe(document.body);
                var card = document.querySelector('.vy-card');
                if (card)
                    observer.observe(card);
            }
        } catch (e) {}
        setTimeout(autoFit, 80);
        setTimeout(autoFit, 320);
    }

    window.__ravloChromeAction = null;

    window.Ravlo = {
        close: function () {
            fire('close');
        },
        resize: function (opts) {
            opts = opts || {};
            if (opts.lock === true)
                autoFitLocked = true;
            var height = opts.height || 180;
            lastAutoHeight = height;
            fire('resize', { height: height, lock: opts.lock === true });
        },
        autoFit: autoFit,
        storage: {
            get: function (key) {
                return req('storage.get', { key: text(key) }).then(decodeStore);
            },
            set: function (key, value) {
                return req('storage.set', { key: text(key), value: encodeStore(value) });
            },
            remove: function (key) {
                return req('storage.remove', { key: text(key) });
            }
        },
        askLLM: function (opts) {
            return req('askLLM', { prompt: textOrEmpty(opts && opts.prompt) });
        },
        http: function (opts) {
            opts = opts || {};
            return req('http', {
                url: textOrEmpty(opts.url),
                method: opts.method || 'GET',
                headers: opts.headers || {},
                body: opts.body
            });
        },
        clipboard: {
            read: function () {
                return req('clipboard.read');
            },
            write: function (value) {
                return req('clipboard.write', { text: text(value) });
            }
        },
        notify: function (opts) {
            opts = opts || {};
            var extra = {
                title: opts.title === undefined || opts.title === null ? 'Brimlet' : text(opts.title),
                body: textOrEmpty(opts.body),
                sound: opts.sound !== false
            };
            if (opts.delaySeconds !== undefined && opts.delaySeconds !== null)
                extra.delaySeconds = Number(opts.delaySeconds);
            if (opts.id)
                extra.id = text(opts.id);
            return req('notify', extra);
        },
        notifyCancel: function (id) {
            return req('notify.cancel', { id: textOrEmpty(id) });
        },
        setChromeAction: function (opts) {
            opts = opts || {};
            var title = textOrEmpty(opts.title);
            if (!title) {
                window.__ravloChromeAction = null;
                fire('chromeAction.set', { title: '', interactive: false });
                return;
            }
            var onAction = typeof opts.onAction === 'function' ? opts.onAction : null;
            window.__ravloChromeAction = onAction;
            var interactive = opts.interactive === true
                || ((opts.interactive === undefined || opts.interactive === null) && onAction !== null);
            fire('chromeAction.set', { title: title, interactive: interactive });
        },
        setActivity: function (opts) {
            opts = opts || {};
            function present(value) {
                return value !== undefined && value !== null && value !== '';
            }
            var id = present(opts.id) ? opts.id : opts.activityId;
            var artwork = present(opts.artworkUrl) ? opts.artworkUrl
                : present(opts.coverUrl) ? opts.coverUrl
                : present(opts.artwork) ? opts.artwork : null;
            var extra = {
                activityId: textOrEmpty(id),
                title: textOrEmpty(opts.title),
                detail: opts.detail === undefined || opts.detail === null ? null : text(opts.detail),
                icon: opts.icon === undefined || opts.icon === null ? null : text(opts.icon),
                artworkUrl: artwork === null ? null : text(artwork),
                kind: opts.kind === undefined || opts.kind === null ? 'session' : text(opts.kind),
                playing: !!opts.playing
            };
            if (opts.endsAt !== undefined && opts.endsAt !== null)
                extra.endsAt = Number(opts.endsAt);
            if (typeof opts.onAction === 'function')
                window.__ravloActivityAction = opts.onAction;
            fire('activity.set', extra);
        },
        clearActivity: function (id) {
            fire('activity.clear', { activityId: textOrEmpty(id) });
        }
    };

    if (typeof document !== 'undefined') {
        if (document.readyState === 'loading')
            document.addEventListener('DOMContentLoaded', startAutoFit);
        else
            startAutoFit();
    }
})();
