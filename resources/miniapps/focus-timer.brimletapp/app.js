// Focus Timer: focus sessions of 15, 25 or 50 minutes, each followed by a five-minute break.
// A running session shows as a countdown on the island's home and ends with a notification,
// which the desktop shows even when this page is no longer open.
(() => {
    'use strict';

    const Ravlo = window.Ravlo;
    const STATE_KEY = 'timer';
    const ACTIVITY_ID = 'focus';
    const NOTIFICATION_ID = 'focus-end';
    const BREAK_MINUTES = 5;
    const RING = 339.292; // the dial's circumference (2 × π × 54)

    const $ = (id) => document.getElementById(id);
    const view = {
        dial: $('dial'), progress: $('progress'), time: $('time'), phase: $('phase'),
        headline: $('headline'), subline: $('subline'), lengths: $('lengths'),
        start: $('start'), startIcon: $('startIcon'), startLabel: $('startLabel'),
        reset: $('reset'), skip: $('skip'), dots: $('dots'), count: $('count'), error: $('error'),
    };

    const PLAY = 'M4 2.5v11l9-5.5z';
    const PAUSE = 'M4 2.5h3v11H4zM9 2.5h3v11H9z';

    // status: 'idle' (remaining is the whole length), 'running' (until endsAt) or 'paused'
    let state = {
        mode: 'focus', minutes: 25, status: 'idle', endsAt: 0, remaining: 25 * 60000,
        day: dayKey(), completed: 0,
    };

    function dayKey(date = new Date()) {
        return `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;
    }

    function lengthMs(mode = state.mode) {
        return (mode === 'focus' ? state.minutes : BREAK_MINUTES) * 60000;
    }

    function remainingMs() {
        return state.status === 'running' ? Math.max(0, state.endsAt - Date.now()) : state.remaining;
    }

    function clock(ms) {
        const seconds = Math.ceil(ms / 1000);
        const minutes = Math.floor(seconds / 60);
        return `${String(minutes).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}`;
    }

    function showError(error) {
        view.error.textContent = error && error.message ? error.message : String(error);
        view.error.hidden = false;
    }

    function save() {
        Ravlo.storage.set(STATE_KEY, state).catch(showError);
    }

    // --- what the island shows

    function publish() {
        if (state.status !== 'running') {
            Ravlo.clearActivity(ACTIVITY_ID);
            return;
        }
        Ravlo.setActivity({
            id: ACTIVITY_ID,
            title: state.mode === 'focus' ? 'Focus' : 'Break',
            icon: state.mode === 'focus' ? 'timer' : 'cup.and.saucer',
            endsAt: state.endsAt,
        });
    }

    function scheduleNotification() {
        const focus = state.mode === 'focus';
        Ravlo.notify({
            id: NOTIFICATION_ID,
            title: focus ? 'Focus session done' : 'Break is over',
            body: focus ? 'Nice work. Step away from the screen for five minutes.'
                        : 'Ready for the next focus session?',
            sound: true,
            delaySeconds: Math.max(1, remainingMs() / 1000),
        }).catch(showError);
    }

    function updateChromeAction() {
        if (state.status === 'running')
            Ravlo.setChromeAction({title: 'Pause', onAction: pause});
        else if (state.status === 'paused')
            Ravlo.setChromeAction({title: 'Resume', onAction: start});
        else
            Ravlo.setChromeAction({title: ''});
    }

    // --- actions

    function start() {
        if (state.status === 'running')
            return;
        view.error.hidden = true;
        state.endsAt = Date.now() + state.remaining;
        state.status = 'running';
        scheduleNotification();
        commit();
    }

    function pause() {
        if (state.status !== 'running')
            return;
        state.remaining = remainingMs();
        state.status = 'paused';
        Ravlo.notifyCancel(NOTIFICATION_ID);
        commit();
    }

    function reset() {
        Ravlo.notifyCancel(NOTIFICATION_ID);
        state.mode = 'focus';
        state.status = 'idle';
        state.remaining = lengthMs('focus');
        commit();
    }

    // A session ran out: a focus session counts and its break starts at once; a break ends in
    // the idle focus state. `startBreak` is false when the end passed while the page was away.
    function finish(startBreak) {
        if (state.mode === 'focus') {
            rollDay();
            state.completed += 1;
            state.mode = 'break';
            state.remaining = lengthMs('break');
            state.status = 'idle';
            if (startBreak) {
                state.endsAt = Date.now() + state.remaining;
                state.status = 'running';
                scheduleNotification();
            }
        } else {
            state.mode = 'focus';
            state.status = 'idle';
            state.remaining = lengthMs('focus');
        }
        commit();
    }

    function rollDay() {
        const today = dayKey();
        if (state.day !== today) {
            state.day = today;
            state.completed = 0;
        }
    }

    function commit() {
        publish();
        updateChromeAction();
        save();
        render();
    }

    // --- drawing

    function render() {
        const left = remainingMs();
        const running = state.status === 'running';
        const focus = state.mode === 'focus';
        view.dial.dataset.mode = state.mode;
        view.time.textContent = clock(left);
        view.phase.textContent = focus ? 'Focus' : 'Break';
        view.progress.style.strokeDashoffset = String(RING * (1 - left / lengthMs()));

        if (running) {
            const end = new Date(state.endsAt).toLocaleTimeString([], {hour: '2-digit', minute: '2-digit'});
            view.headline.textContent = focus ? 'Stay with one thing' : 'Take a breather';
            view.subline.textContent = `${focus ? 'Focus' : 'Break'} ends at ${end}.`;
        } else if (state.status === 'paused') {
            view.headline.textContent = 'Paused';
            view.subline.textContent = `${clock(left)} left of this ${focus ? 'session' : 'break'}.`;
        } else if (focus) {
            view.headline.textContent = 'Ready to focus';
            view.subline.textContent = 'Pick a length and start.';
        } else {
            view.headline.textContent = 'Session done';
            view.subline.textContent = 'Start your five-minute break, or skip it.';
        }

        view.startIcon.setAttribute('d', running ? PAUSE : PLAY);
        view.startLabel.textContent = running ? 'Pause'
            : state.status === 'paused' ? 'Resume' : focus ? 'Start' : 'Start break';
        view.reset.hidden = state.status === 'idle' && focus;
        view.skip.hidden = focus;
        view.lengths.hidden = !(focus && state.status === 'idle');
        for (const button of view.lengths.querySelectorAll('button'))
            button.setAttribute('aria-pressed', String(Number(button.dataset.minutes) === state.minutes));

        renderToday();
    }

    function renderToday() {
        const done = state.day === dayKey() ? state.completed : 0;
        view.dots.replaceChildren();
        for (let i = 0; i < Math.min(done, 4); ++i)
            view.dots.append(document.createElement('i'));
        if (done === 0) {
            for (let i = 0; i < 4; ++i) {
                const dot = document.createElement('i');
                dot.className = 'more';
                view.dots.append(dot);
            }
        }
        view.count.textContent = done === 0 ? 'No sessions yet today'
            : done === 1 ? '1 session today' : `${done} sessions today`;
    }

    // --- wiring

    view.start.addEventListener('click', () => (state.status === 'running' ? pause() : start()));
    view.reset.addEventListener('click', reset);
    view.skip.addEventListener('click', () => {
        Ravlo.notifyCancel(NOTIFICATION_ID);
        state.mode = 'focus';
        state.status = 'idle';
        state.remaining = lengthMs('focus');
        commit();
    });
    view.lengths.addEventListener('click', (event) => {
        const button = event.target.closest('button');
        if (!button || state.status !== 'idle' || state.mode !== 'focus')
            return;
        state.minutes = Number(button.dataset.minutes);
        state.remaining = lengthMs('focus');
        commit();
    });

    setInterval(() => {
        if (state.status === 'running' && remainingMs() <= 0)
            finish(true);
        else
            render();
    }, 250);
    window.addEventListener('brimlet-resume', render);

    render();
    Ravlo.storage.get(STATE_KEY).then((saved) => {
        if (saved && typeof saved === 'object')
            state = Object.assign(state, saved);
        rollDay();
        if (state.status === 'running' && state.endsAt <= Date.now())
            finish(false); // it ended while the page was closed; its notification was shown
        else {
            publish();
            updateChromeAction();
            render();
        }
    }, showError);
})();
