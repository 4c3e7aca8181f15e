// Team Clocks: the time in the places the user's teammates work, how far ahead or behind each
// is, and whether it is working time there (weekdays, 9:00 to 18:00 their time).
(() => {
    'use strict';

    const Ravlo = window.Ravlo;
    const CLOCKS_KEY = 'clocks';
    const WORK_START = 9;
    const WORK_END = 18;
    // the sun shows from 7:00 to 19:00 their time, the moon otherwise
    const DAY_START = 7;
    const DAY_END = 19;
    const MAX_CLOCKS = 12;
    const DEFAULT_CLOCKS = [
        {zone: 'Europe/London', label: ''},
        {zone: 'America/New_York', label: ''},
        {zone: 'Asia/Tokyo', label: ''},
    ];

    const $ = (id) => document.getElementById(id);
    const view = {
        clocks: $('clocks'), form: $('form'), zone: $('zone'), label: $('label'),
        cancel: $('cancel'), zones: $('zones'), error: $('error'), summary: $('summary'),
        edit: $('edit'), add: $('add'),
    };

    const localZone = Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
    const allZones = typeof Intl.supportedValuesOf === 'function' ? Intl.supportedValuesOf('timeZone') : [];
    let clocks = DEFAULT_CLOCKS.slice();
    let editing = false;

    function city(zone) {
        const last = zone.split('/').pop() || zone;
        return last.replace(/_/g, ' ');
    }

    // The wall-clock parts of `date` in a zone.
    function partsIn(zone, date) {
        const parts = {};
        for (const p of new Intl.DateTimeFormat('en-US', {
            timeZone: zone, hourCycle: 'h23', year: 'numeric', month: 'numeric', day: 'numeric',
            hour: 'numeric', minute: 'numeric', weekday: 'short',
        }).formatToParts(date))
            parts[p.type] = p.value;
        return {
            year: Number(parts.year), month: Number(parts.month), day: Number(parts.day),
            hour: Number(parts.hour) % 24, minute: Number(parts.minute), weekday: parts.weekday,
        };
    }

    // Minutes the zone is ahead of UTC at `date`.
    function offsetMinutes(zone, date) {
        const p = partsIn(zone, date);
        const asUtc = Date.UTC(p.year, p.month - 1, p.day, p.hour, p.minute);
        return Math.round((asUtc - Math.floor(date.getTime() / 60000) * 60000) / 60000);
    }

    function offsetText(minutes) {
        if (minutes === 0)
            return 'same time';
        const sign = minutes > 0 ? '+' : '−';
        const hours = Math.floor(Math.abs(minutes) / 60);
        const rest = Math.abs(minutes) % 60;
        return `${sign}${hours}${rest ? `:${String(rest).padStart(2, '0')}` : ''} h`;
    }

    function dayText(here, there) {
        const a = Date.UTC(here.year, here.month - 1, here.day);
        const b = Date.UTC(there.year, there.month - 1, there.day);
        const days = Math.round((b - a) / 86400000);
        return days === 0 ? 'Today' : days === 1 ? 'Tomorrow' : days === -1 ? 'Yesterday' : there.weekday;
    }

    function isValidZone(zone) {
        try {
            new Intl.DateTimeFormat('en-US', {timeZone: zone});
            return true;
        } catch (e) {
            return false;
        }
    }

    // A typed city ("lisbon", "New York") or zone ("Europe/Lisbon") as a zone name.
    function findZone(text) {
        const wanted = text.trim().toLowerCase().replace(/\s+/g, '_');
        if (!wanted)
            return null;
        const exact = allZones.find((z) => z.toLowerCase() === wanted);
        if (exact)
            return exact;
        const byCity = allZones.find((z) => (z.split('/').pop() || '').toLowerCase() === wanted);
        if (byCity)
            return byCity;
        return isValidZone(text.trim()) ? text.trim() : null;
    }

    function save() {
        Ravlo.storage.set(CLOCKS_KEY, clocks).catch((e) => showError(e.message));
    }

    function showError(message) {
        view.error.textContent = message;
        view.error.hidden = !message;
    }

    function render() {
        const now = new Date();
        const here = partsIn(localZone, now);
        const hereOffset = offsetMinutes(localZone, now);
        const rows = [{zone: localZone, label: 'You', local: true}, ...clocks];
        let working = 0;

        view.clocks.replaceChildren(...rows.map((clock, index) => {
            const there = partsIn(clock.zone, now);
            const weekday = !['Sat', 'Sun'].includes(there.weekday);
            const atWork = weekday && there.hour >= WORK_START && there.hour < WORK_END;
            const night = there.hour < DAY_START || there.hour >= DAY_END;
            if (!clock.local && atWork)
                ++working;

            const item = document.createElement('li');
            item.className = `vy-list-item clock${night ? ' night' : ''}`;

            const tile = document.createElement('div');
            tile.className = 'vy-tile';
            tile.innerHTML = night
                ? '<svg viewBox="0 0 16 16" class="vy-icon"><path d="M10.8 1.5A6.5 6.5 0 1 0 14.5 11 5.5 5.5 0 0 1 10.8 1.5z"/></svg>'
                : '<svg viewBox="0 0 16 16" class="vy-icon"><circle cx="8" cy="8" r="3.2"/><path d="M8 .8v2M8 13.2v2M.8 8h2M13.2 8h2M2.9 2.9l1.4 1.4M11.7 11.7l1.4 1.4M2.9 13.1l1.4-1.4M11.7 4.3l1.4-1.4" stroke="currentColor" stroke-width="1.4" stroke-linecap="round"/></svg>';

            const words = document.createElement('div');
            words.className = 'vy-stack vy-grow';
            const name = document.createElement('div');
            name.className = 'name vy-ellipsis';
            name.textContent = clock.label ? `${clock.label}` : city(clock.zone);
            const meta = document.createElement('div');
            meta.className = 'meta vy-ellipsis';
            const dot = document.createElement('span');
            dot.className = `state${atWork ? ' working' : ''}`;
            const where = clock.label && !clock.local ? `${city(clock.zone)} · ` : clock.local ? `${city(clock.zone)} · ` : '';
            const relative = clock.local ? 'your time'
                : `${dayText(here, there)}, ${offsetText(offsetMinutes(clock.zone, now) - hereOffset)}`;
            meta.append(dot, `${where}${relative}${atWork ? ' · working' : ''}`);
            words.append(name, meta);

            const time = document.createElement('div');
            time.className = 'time';
            const formatted = new Intl.DateTimeFormat(undefined, {timeZone: clock.zone, hour: 'numeric', minute: '2-digit'})
                .formatToParts(now);
            for (const part of formatted) {
                if (part.type === 'dayPeriod') {
                    const small = document.createElement('small');
                    small.textContent = part.value;
                    time.append(small);
                } else if (part.type !== 'literal' || part.value.trim()) {
                    time.append(part.value);
                }
            }

            item.append(tile, words, time);
            if (editing && !clock.local) {
                const remove = document.createElement('button');
                remove.className = 'remove';
                remove.title = `Remove ${name.textContent}`;
                remove.textContent = '×';
                remove.addEventListener('click', () => {
                    clocks.splice(index - 1, 1);
                    save();
                    render();
                });
                item.append(remove);
            }
            return item;
        }));

        view.summary.textContent = clocks.length === 0 ? 'Add the places your team works from.'
            : working === 0 ? 'Nobody else is at work right now.'
            : working === 1 ? '1 place is at work now.' : `${working} places are at work now.`;
        view.edit.hidden = clocks.length === 0;
        view.edit.textContent = editing ? 'Done' : 'Edit';
        view.add.disabled = clocks.length >= MAX_CLOCKS;
    }

    view.add.addEventListener('click', () => {
        view.form.hidden = false;
        view.add.hidden = true;
        view.zone.focus();
    });
    view.cancel.addEventListener('click', () => {
        view.form.hidden = true;
        view.add.hidden = false;
        view.form.reset();
        showError('');
    });
    view.edit.addEventListener('click', () => {
        editing = !editing;
        render();
    });
    view.form.addEventListener('submit', (event) => {
        event.preventDefault();
        const zone = findZone(view.zone.value);
        if (!zone) {
            showError(`No time zone called “${view.zone.value.trim()}”. Try a city such as Lisbon or a zone such as Europe/Lisbon.`);
            return;
        }
        clocks.push({zone, label: view.label.value.trim().slice(0, 40)});
        save();
        view.form.reset();
        view.form.hidden = true;
        view.add.hidden = false;
        showError('');
        render();
    });

    for (const zone of allZones) {
        const option = document.createElement('option');
        option.value = zone;
        view.zones.append(option);
    }

    setInterval(render, 15000);
    window.addEventListener('brimlet-resume', render);
    render();
    Ravlo.storage.get(CLOCKS_KEY).then((saved) => {
        if (Array.isArray(saved))
            clocks = saved.filter((c) => c && typeof c.zone === 'string' && isValidZone(c.zone)).slice(0, MAX_CLOCKS);
        render();
    }, (e) => showError(e.message));
})();
