// Notepad: one note, saved to the app's storage a moment after each change and read back when
// the page opens, so it survives closing the island and restarting Brimlet.
(() => {
    'use strict';

    const Ravlo = window.Ravlo;
    const NOTE_KEY = 'note';
    const SAVE_DELAY_MS = 400;
    const CONFIRM_MS = 2500;
    const MAX_HEIGHT = 300;

    const $ = (id) => document.getElementById(id);
    const text = $('text');
    const stats = $('stats');
    const saved = $('saved');
    const copy = $('copy');
    const clear = $('clear');
    const error = $('error');

    let saveTimer = 0;
    let savedHideTimer = 0;
    let confirmTimer = 0;
    let lastSaved = '';

    function showError(e) {
        error.textContent = e && e.message ? e.message : String(e);
        error.hidden = false;
    }

    function flash(message) {
        saved.textContent = message;
        saved.classList.add('shown');
        clearTimeout(savedHideTimer);
        savedHideTimer = setTimeout(() => saved.classList.remove('shown'), 1600);
    }

    function updateStats() {
        const value = text.value;
        const words = value.trim() ? value.trim().split(/\s+/u).length : 0;
        const characters = [...value].length;
        stats.textContent = `${words} ${words === 1 ? 'word' : 'words'} · ${characters} `
            + `${characters === 1 ? 'character' : 'characters'}`;
        copy.disabled = value.length === 0;
        clear.disabled = value.length === 0;
    }

    // The text area grows with the note up to a limit, and the island with it.
    function fit() {
        text.style.height = 'auto';
        text.style.height = `${Math.min(text.scrollHeight + 2, MAX_HEIGHT)}px`;
    }

    function saveNow() {
        clearTimeout(saveTimer);
        const value = text.value;
        if (value === lastSaved)
            return;
        // Kept inside an object: storage reads text back as JSON when it can, which would turn a
        // note such as "42" or {"a": 1} into something other than what was typed.
        const write = value ? Ravlo.storage.set(NOTE_KEY, {text: value, savedAt: Date.now()})
                            : Ravlo.storage.remove(NOTE_KEY);
        write.then(() => {
            lastSaved = value;
            error.hidden = true;
            flash('Saved');
        }, showError);
    }

    text.addEventListener('input', () => {
        updateStats();
        fit();
        clearTimeout(saveTimer);
        saveTimer = setTimeout(saveNow, SAVE_DELAY_MS);
    });
    text.addEventListener('blur', saveNow);
    window.addEventListener('pagehide', saveNow);

    copy.addEventListener('click', () => {
        Ravlo.clipboard.write(text.value).then(() => flash('Copied'), showError);
    });

    // Clearing asks once more on the button itself instead of a dialog.
    clear.addEventListener('click', () => {
        if (!clear.classList.contains('confirm')) {
            clear.classList.add('confirm');
            clear.textContent = 'Clear note?';
            clearTimeout(confirmTimer);
            confirmTimer = setTimeout(() => {
                clear.classList.remove('confirm');
                clear.textContent = 'Clear';
            }, CONFIRM_MS);
            return;
        }
        clearTimeout(confirmTimer);
        clear.classList.remove('confirm');
        clear.textContent = 'Clear';
        text.value = '';
        updateStats();
        fit();
        saveNow();
        text.focus();
    });

    window.addEventListener('brimlet-resume', () => text.focus());

    Ravlo.storage.get(NOTE_KEY).then((value) => {
        const note = value && typeof value.text === 'string' ? value.text
            : typeof value === 'string' ? value : '';
        text.value = note;
        lastSaved = note;
        text.disabled = false;
        updateStats();
        fit();
        text.focus();
        text.setSelectionRange(note.length, note.length);
    }, (e) => {
        text.disabled = false;
        updateStats();
        showError(e);
    });
})();
