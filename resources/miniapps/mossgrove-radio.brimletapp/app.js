// Mossgrove Radio: a handful of calm live stations (their addresses are in stations.json), one
// playing at a time, shown on the island's home and driven by the desktop's media keys.
(() => {
    'use strict';

    const Ravlo = window.Ravlo;
    const PREFS_KEY = 'prefs';

    const $ = (id) => document.getElementById(id);
    const view = {
        cover: $('cover'), status: $('status'), name: $('name'), genre: $('genre'),
        previous: $('previous'), toggle: $('toggle'), toggleIcon: $('toggleIcon'), next: $('next'),
        error: $('error'), errorText: $('errorText'), volume: $('volume'), stations: $('stations'),
    };
    const PLAY = 'M4.5 2.5v11l9-5.5z';
    const PAUSE = 'M4 2.5h3v11H4zM9 2.5h3v11H9z';

    const player = new RadioPlayer({
        activityId: 'radio',
        fallbackIcon: 'radio',
        describe: (station) => ({
            title: station.name,
            detail: station.genre,
            artworkUrl: station.art ? new URL(station.art, location.href).href : null,
        }),
    });
    let prefs = {station: '', volume: 0.8};

    function savePrefs() {
        Ravlo.storage.set(PREFS_KEY, prefs).catch(() => {});
    }

    function render() {
        const station = player.station;
        const status = player.status;
        view.name.textContent = station ? station.name : 'Mossgrove Radio';
        view.genre.textContent = station ? `${station.genre} · ${station.source}` : 'Choose a station';
        if (station && station.art)
            view.cover.src = station.art;
        view.toggleIcon.setAttribute('d', player.playing ? PAUSE : PLAY);
        view.toggle.title = player.playing ? 'Pause' : 'Play';
        view.toggle.disabled = !station;

        view.status.className = 'vy-chip';
        view.status.textContent = {idle: 'Ready', connecting: 'Tuning in…', playing: 'Live',
                                   paused: 'Paused', error: 'Off the air'}[status];
        if (status === 'playing')
            view.status.classList.add('live');
        if (status === 'error')
            view.status.classList.add('trouble');

        view.error.hidden = status !== 'error';
        view.errorText.textContent = player.error;

        for (const item of view.stations.children) {
            const button = item.firstChild;
            const current = Number(button.dataset.index) === player.index;
            button.setAttribute('aria-current', String(current));
            button.classList.toggle('playing', current && status === 'playing');
        }
        Ravlo.setChromeAction(station && player.playing ? {title: 'Pause', onAction: () => player.pause()}
                                                        : {title: ''});
    }

    function buildList() {
        view.stations.replaceChildren(...player.stations.map((station, index) => {
            const item = document.createElement('li');
            const button = document.createElement('button');
            button.className = 'vy-list-item';
            button.dataset.index = String(index);
            const art = document.createElement('img');
            art.alt = '';
            art.src = station.art;
            const words = document.createElement('div');
            words.className = 'vy-stack vy-grow';
            const name = document.createElement('span');
            name.className = 'name vy-ellipsis';
            name.textContent = station.name;
            const genre = document.createElement('span');
            genre.className = 'genre vy-ellipsis';
            genre.textContent = station.genre;
            words.append(name, genre);
            const eq = document.createElement('span');
            eq.className = 'eq';
            eq.append(document.createElement('i'), document.createElement('i'), document.createElement('i'));
            button.append(art, words, eq);
            button.addEventListener('click', () => {
                if (index === player.index && player.playing)
                    return;
                player.select(index, true);
                prefs.station = station.id;
                savePrefs();
            });
            item.append(button);
            return item;
        }));
    }

    view.toggle.addEventListener('click', () => player.toggle());
    view.previous.addEventListener('click', () => player.step(-1));
    view.next.addEventListener('click', () => player.step(1));
    view.volume.addEventListener('input', () => {
        prefs.volume = Number(view.volume.value);
        player.setVolume(prefs.volume);
    });
    view.volume.addEventListener('change', savePrefs);
    player.onChange(() => {
        if (player.station && prefs.station !== player.station.id) {
            prefs.station = player.station.id;
            savePrefs();
        }
        render();
    });

    Promise.all([
        fetch('stations.json').then((r) => r.json()),
        Ravlo.storage.get(PREFS_KEY).catch(() => null),
    ]).then(([stations, saved]) => {
        if (saved && typeof saved === 'object')
            prefs = Object.assign(prefs, saved);
        player.setStations(stations);
        player.setVolume(prefs.volume);
        view.volume.value = String(prefs.volume);
        buildList();
        const last = stations.findIndex((s) => s.id === prefs.station);
        player.select(last >= 0 ? last : 0, false);
    }).catch((e) => {
        view.error.hidden = false;
        view.errorText.textContent = `The station list could not be read: ${e.message}`;
    });
})();
