// Break Reminder: every 20 to 60 minutes a notification suggests a short break. The next break
// counts down on the island's home; when it is due the page shows an idea for the break until
// it is done or put off for five minutes.
(() => {
    'use strict';

    const Ravlo = window.Ravlo;
    const STATE_KEY = 'reminder';
    const ACTIVITY_ID = 'break';
    const NOTIFICATION_ID = 'break';
    const SNOOZE_MINUTES = 5;
    const TIPS = [
        'Look at something twenty feet away for twenty seconds.',
        'Stand up and stretch your arms over your head.',
        'Roll your shoulders back ten times, slowly.',
        'Refill your glass of water.',
        'Walk to the window and back.',
        'Close your eyes and take five slow breaths.',
        'Loosen your grip and shake out your hands.',
        'Stand up for the next phone call or message.',
    ];

    const $ = (id) => document.getElementById(id);
    const view = {
        due: $('due'), plan: $('plan'), tip: $('tip'), done: $('done'), snooze: $('snooze'),
        another: $('another'), label: $('label'), countdown: $('countdown'), enabled: $('enabled'),
        bar: $('bar'), interval: $('interval'), taken: $('taken'), error: $('error'),
    };

    let state = {enabled: false, minutes: 30, due: 0, setAt: 0, taken: 0, day: dayKey(), tip: 0};

    function dayKey(date = new Date()) {
        return `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;
    }

    function clock(ms) {
        const seconds = Math.max(0, Math.ceil(ms / 1000));
        const minutes = Math.floor(seconds / 60);
        return `${String(minutes).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}`;
    }

    function showError(error) {
        view.error.textContent = error && error.message ? error.message : String(error);
        view.error.hidden = false;
    }

    function isDue() {
        return state.enabled && Date.now() >= state.due;
    }

    function save() {
        Ravlo.storage.set(STATE_KEY, state).catch(showError);
    }

    // The next break, `minutes` from now: a notification at that time and a countdown on the
    // island's home until then.
    function planIn(minutes) {
        const now = Date.now();
        state.setAt = now;
        state.due = now + minutes * 60000;
        state.tip = (state.tip + 1) % TIPS.length;
        view.error.hidden = true;
        Ravlo.notify({
            id: NOTIFICATION_ID,
            title: 'Time for a break',
            body: TIPS[state.tip],
            sound: true,
            delaySeconds: minutes * 60,
        }).catch(showError);
        publish();
        save();
        render();
    }

    function publish() {
        if (!state.enabled) {
            Ravlo.clearActivity(ACTIVITY_ID);
            Ravlo.setChromeAction({title: ''});
        } else if (isDue()) {
            Ravlo.setActivity({id: ACTIVITY_ID, title: 'Break time', detail: TIPS[state.tip],
                               icon: 'cup.and.saucer'});
            Ravlo.setChromeAction({title: 'Done', onAction: done});
        } else {
            Ravlo.setActivity({id: ACTIVITY_ID, title: 'Next break', icon: 'cup.and.saucer',
                               endsAt: state.due});
            Ravlo.setChromeAction({title: `Every ${state.minutes} min`, interactive: false});
        }
    }

    function done() {
        const today = dayKey();
        if (state.day !== today) {
            state.day = today;
            state.taken = 0;
        }
        state.taken += 1;
        planIn(state.minutes);
    }

    function render() {
        const due = isDue();
        view.due.hidden = !due;
        view.plan.hidden = due;
        view.enabled.checked = state.enabled;
        view.tip.textContent = TIPS[state.tip];
        for (const button of view.interval.querySelectorAll('button'))
            button.setAttribute('aria-pressed', String(Number(button.dataset.minutes) === state.minutes));

        if (!state.enabled) {
            view.label.textContent = 'Reminders are off';
            view.countdown.textContent = `${state.minutes}:00`;
            view.countdown.classList.add('vy-tertiary');
            view.bar.style.width = '0%';
        } else {
            const left = state.due - Date.now();
            const span = Math.max(1, state.due - state.setAt);
            const at = new Date(state.due).toLocaleTimeString([], {hour: '2-digit', minute: '2-digit'});
            view.label.textContent = `Next break at ${at}`;
            view.countdown.textContent = clock(left);
            view.countdown.classList.remove('vy-tertiary');
            view.bar.style.width = `${Math.min(100, 100 * (1 - left / span))}%`;
        }
        const taken = state.day === dayKey() ? state.taken : 0;
        view.taken.textContent = taken === 0 ? '' : `${taken} ${taken === 1 ? 'break' : 'breaks'} today`;
    }

    // --- wiring

    view.enabled.addEventListener('change', () => {
        state.enabled = view.enabled.checked;
        if (state.enabled) {
            planIn(state.minutes);
            return;
        }
        Ravlo.notifyCancel(NOTIFICATION_ID);
        publish();
        save();
        render();
    });
    view.interval.addEventListener('click', (event) => {
        const button = event.target.closest('button');
        if (!button)
            return;
        state.minutes = Number(button.dataset.minutes);
        if (state.enabled)
            planIn(state.minutes);
        else {
            save();
            render();
        }
    });
    view.done.addEventListener('click', done);
    view.snooze.addEventListener('click', () => planIn(SNOOZE_MINUTES));
    view.another.addEventListener('click', () => {
        state.tip = (state.tip + 1) % TIPS.length;
        publish();
        save();
        render();
    });

    let wasDue = false;
    setInterval(() => {
        const due = isDue();
        if (due !== wasDue) {
            wasDue = due;
            publish(); // the home's countdown becomes the break itself
        }
        render();
    }, 500);
    window.addEventListener('brimlet-resume', render);

    render();
    Ravlo.storage.get(STATE_KEY).then((saved) => {
        if (saved && typeof saved === 'object')
            state = Object.assign(state, saved);
        wasDue = isDue();
        publish();
        render();
    }, showError);
})();
