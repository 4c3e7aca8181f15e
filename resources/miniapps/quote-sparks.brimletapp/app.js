// Quote Sparks: a quotation on a chosen theme, asked of the user's model for each new spark (the
// app's own quotes stand in when the model cannot be asked), with a list of the ones kept.
(() => {
    'use strict';

    const Ravlo = window.Ravlo;
    const BUILT_IN = window.QUOTE_SPARKS_BUILT_IN;
    const THEMES = Object.keys(BUILT_IN);
    const STATE_KEY = 'sparks';
    const RECENT_LIMIT = 8;
    const SAVED_LIMIT = 50;

    const $ = (id) => document.getElementById(id);
    const view = {
        themes: $('themes'), quote: $('quote'), text: $('text'), author: $('author'),
        spark: $('spark'), sparkLabel: $('sparkLabel'), keep: $('keep'), copy: $('copy'),
        savedToggle: $('savedToggle'), note: $('note'), saved: $('saved'),
    };

    let state = {theme: THEMES[0], current: null, saved: [], recent: []};
    let showingSaved = false;
    let noteTimer = 0;

    function save() {
        Ravlo.storage.set(STATE_KEY, state).catch(() => {});
    }

    function note(message, sticky) {
        view.note.textContent = message;
        view.note.hidden = !message;
        clearTimeout(noteTimer);
        if (message && !sticky)
            noteTimer = setTimeout(() => { view.note.hidden = true; }, 1800);
    }

    function sameQuote(a, b) {
        return a && b && a.quote === b.quote && a.author === b.author;
    }

    function isKept(quote) {
        return state.saved.some((s) => sameQuote(s, quote));
    }

    function builtIn(theme) {
        const pool = BUILT_IN[theme].filter((q) => !sameQuote(q, state.current));
        return pool[Math.floor(Math.random() * pool.length)];
    }

    function show(quote) {
        state.current = {quote: quote.quote, author: quote.author, theme: state.theme};
        state.recent = [quote.quote, ...state.recent.filter((q) => q !== quote.quote)].slice(0, RECENT_LIMIT);
        save();
        render();
    }

    // The model's answer: JSON with "quote" and "author", perhaps wrapped in prose or a code block.
    function parseAnswer(answer) {
        const match = /\{[\s\S]*\}/.exec(answer || '');
        if (!match)
            return null;
        try {
            const data = JSON.parse(match[0]);
            const clean = (s) => (typeof s === 'string' ? s.trim().replace(/^["“”']+|["“”']+$/g, '').trim() : '');
            const quote = clean(data.quote);
            const author = clean(data.author);
            return quote && author && quote.length < 400 ? {quote, author} : null;
        } catch (e) {
            return null;
        }
    }

    async function spark() {
        view.spark.disabled = true;
        view.spark.classList.add('spin');
        view.sparkLabel.textContent = 'Thinking…';
        view.quote.classList.add('fading');
        note('');
        const prompt = `Give me one real, accurately attributed quotation about ${state.theme.toLowerCase()} `
            + 'that would help someone in the middle of a working day. Prefer less familiar quotes. '
            + `Do not use any of these: ${state.recent.map((q) => JSON.stringify(q)).join('; ') || 'none'}. `
            + 'Reply with JSON only, in this form: {"quote": "…", "author": "…"}';
        try {
            const parsed = parseAnswer(await Ravlo.askLLM({prompt}));
            if (parsed) {
                show(parsed);
            } else {
                show(builtIn(state.theme));
                note('The answer could not be read, so here is one of the app’s own.', true);
            }
        } catch (error) {
            show(builtIn(state.theme));
            note(`${error.message} Here is one of the app’s own quotes instead.`, true);
        } finally {
            view.spark.disabled = false;
            view.spark.classList.remove('spin');
            view.sparkLabel.textContent = 'New spark';
            view.quote.classList.remove('fading');
        }
    }

    function render() {
        view.themes.replaceChildren(...THEMES.map((theme) => {
            const button = document.createElement('button');
            button.textContent = theme;
            button.setAttribute('aria-pressed', String(theme === state.theme));
            button.addEventListener('click', () => {
                if (theme === state.theme)
                    return;
                state.theme = theme;
                show(builtIn(theme));
            });
            return button;
        }));

        const current = state.current;
        view.text.textContent = current ? current.quote : '';
        view.author.textContent = current ? current.author : '';
        view.keep.setAttribute('aria-pressed', String(isKept(current)));
        view.keep.title = isKept(current) ? 'Kept' : 'Keep this quote';

        const count = state.saved.length;
        view.savedToggle.hidden = count === 0;
        view.savedToggle.textContent = showingSaved ? 'Hide kept' : `Kept (${count})`;
        view.saved.hidden = !showingSaved || count === 0;
        view.saved.replaceChildren(...state.saved.map((kept, index) => {
            const item = document.createElement('li');
            item.className = 'vy-list-item';
            const words = document.createElement('div');
            const text = document.createElement('div');
            text.className = 'text';
            text.textContent = `“${kept.quote}”`;
            const by = document.createElement('div');
            by.className = 'by';
            by.textContent = kept.author;
            words.append(text, by);
            const remove = document.createElement('button');
            remove.className = 'remove';
            remove.title = 'Remove';
            remove.textContent = '×';
            remove.addEventListener('click', () => {
                state.saved.splice(index, 1);
                save();
                render();
            });
            item.append(words, remove);
            return item;
        }));
    }

    view.spark.addEventListener('click', spark);
    view.keep.addEventListener('click', () => {
        const current = state.current;
        if (!current)
            return;
        if (isKept(current))
            state.saved = state.saved.filter((s) => !sameQuote(s, current));
        else
            state.saved = [{quote: current.quote, author: current.author}, ...state.saved].slice(0, SAVED_LIMIT);
        save();
        render();
    });
    view.copy.addEventListener('click', () => {
        const current = state.current;
        if (!current)
            return;
        Ravlo.clipboard.write(`“${current.quote}” — ${current.author}`)
            .then(() => note('Copied'), (error) => note(error.message, true));
    });
    view.savedToggle.addEventListener('click', () => {
        showingSaved = !showingSaved;
        render();
    });

    render();
    Ravlo.storage.get(STATE_KEY).then((saved) => {
        if (saved && typeof saved === 'object') {
            state = Object.assign(state, saved);
            if (!THEMES.includes(state.theme))
                state.theme = THEMES[0];
        }
        if (!state.current)
            show(builtIn(state.theme));
        else
            render();
    }, () => show(builtIn(state.theme)));
})();
