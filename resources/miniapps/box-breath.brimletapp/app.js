// Box Breath: breathe in, hold, breathe out and hold, the same count each, for one to five
// minutes. A dot walks the box's edges with the count and the glow inside fills and empties
// with the breath. A running session shows on the island's home with the time it has left.
(() => {
    'use strict';

    const Ravlo = window.Ravlo;
    const PREFS_KEY = 'prefs';
    const ACTIVITY_ID = 'session';
    const PHASES = ['Breathe in', 'Hold', 'Breathe out', 'Hold'];

    const $ = (id) => document.getElementById(id);
    const view = {
        box: $('box'), lung: $('lung'), dot: $('dot'), phase: $('phase'), count: $('count'),
        headline: $('headline'), subline: $('subline'), pace: $('pace'), length: $('length'),
        toggle: $('toggle'), progress: $('progress'),
    };

    let prefs = {seconds: 4, minutes: 3};
    let session = null; // {startedAt, endsAt} while breathing
    let frame = 0;

    function select(group, attribute, value) {
        for (const button of group.querySelectorAll('button'))
            button.setAttribute('aria-pressed', String(Number(button.dataset[attribute]) === value));
    }

    function renderPrefs() {
        select(view.pace, 'seconds', prefs.seconds);
        select(view.length, 'minutes', prefs.minutes);
    }

    // Where the breath is: the phase, how far into it (0…1) and the whole seconds left in it.
    function position(elapsedMs) {
        const side = prefs.seconds * 1000;
        const cycle = side * 4;
        const within = elapsedMs % cycle;
        const phase = Math.floor(within / side);
        const into = (within - phase * side) / side;
        return {phase, into, left: Math.ceil(prefs.seconds * (1 - into)), cycles: Math.floor(elapsedMs / cycle)};
    }

    // The dot's place on the box's edge: top left to right while breathing in, then down,
    // back along the bottom while breathing out, and up.
    function placeDot(phase, into) {
        const size = view.box.clientWidth - 4;
        const t = into;
        const [x, y] = [[t, 0], [1, t], [1 - t, 1], [0, 1 - t]][phase];
        view.dot.style.transform = `translate(${x * size}px, ${y * size}px)`;
    }

    function fillLung(phase, into) {
        const eased = 0.5 - Math.cos(Math.PI * into) / 2;
        const fullness = [eased, 1, 1 - eased, 0][phase];
        view.lung.style.transform = `scale(${0.35 + 0.65 * fullness})`;
        view.lung.style.opacity = String(0.55 + 0.45 * fullness);
    }

    function draw() {
        if (!session) {
            view.phase.textContent = 'Ready';
            view.count.textContent = '';
            placeDot(0, 0);
            fillLung(3, 0);
            return;
        }
        const now = Date.now();
        if (now >= session.endsAt) {
            finish();
            return;
        }
        const where = position(now - session.startedAt);
        view.phase.textContent = PHASES[where.phase];
        view.count.textContent = String(where.left);
        placeDot(where.phase, where.into);
        fillLung(where.phase, where.into);
        const secondsLeft = Math.ceil((session.endsAt - now) / 1000);
        view.progress.textContent = `${Math.floor(secondsLeft / 60)}:${String(secondsLeft % 60).padStart(2, '0')} left`
            + ` · ${where.cycles} ${where.cycles === 1 ? 'round' : 'rounds'}`;
        frame = requestAnimationFrame(draw);
    }

    function begin() {
        const startedAt = Date.now();
        session = {startedAt, endsAt: startedAt + prefs.minutes * 60000};
        Ravlo.setActivity({id: ACTIVITY_ID, title: 'Box breathing', icon: 'wind', endsAt: session.endsAt});
        Ravlo.setChromeAction({title: 'Stop', onAction: stop});
        view.headline.textContent = 'Follow the dot';
        view.subline.textContent = `${prefs.seconds} counts each side, ${prefs.minutes} ${prefs.minutes === 1 ? 'minute' : 'minutes'}.`;
        view.toggle.textContent = 'Stop';
        setSettingsEnabled(false);
        cancelAnimationFrame(frame);
        frame = requestAnimationFrame(draw);
    }

    function stop() {
        end('Box breathing', 'In, hold, out, hold: one count each second.');
    }

    function finish() {
        const rounds = Math.floor(prefs.minutes * 60 / (prefs.seconds * 4));
        end('Well done', `${rounds} calm ${rounds === 1 ? 'round' : 'rounds'}. Notice how you feel.`);
    }

    function end(headline, subline) {
        session = null;
        cancelAnimationFrame(frame);
        Ravlo.clearActivity(ACTIVITY_ID);
        Ravlo.setChromeAction({title: ''});
        view.headline.textContent = headline;
        view.subline.textContent = subline;
        view.toggle.textContent = 'Begin';
        view.progress.textContent = '';
        setSettingsEnabled(true);
        draw();
    }

    function setSettingsEnabled(enabled) {
        for (const button of document.querySelectorAll('.vy-segmented button'))
            button.disabled = !enabled;
    }

    function choose(group, attribute, key) {
        group.addEventListener('click', (event) => {
            const button = event.target.closest('button');
            if (!button || session)
                return;
            prefs[key] = Number(button.dataset[attribute]);
            renderPrefs();
            Ravlo.storage.set(PREFS_KEY, prefs).catch(() => {});
        });
    }

    choose(view.pace, 'seconds', 'seconds');
    choose(view.length, 'minutes', 'minutes');
    view.toggle.addEventListener('click', () => (session ? stop() : begin()));
    // The page may have run on in the background while closed; the frame loop picks up again.
    window.addEventListener('brimlet-resume', () => {
        cancelAnimationFrame(frame);
        frame = requestAnimationFrame(draw);
    });

    // Frames stop while the page is hidden; the session still ends on time and leaves the home.
    setInterval(() => {
        if (session && Date.now() >= session.endsAt)
            finish();
    }, 1000);

    renderPrefs();
    draw();
    Ravlo.storage.get(PREFS_KEY).then((saved) => {
        if (saved && [4, 5, 6].includes(saved.seconds) && [1, 3, 5].includes(saved.minutes))
            prefs = saved;
        renderPrefs();
    }, () => {});
})();
