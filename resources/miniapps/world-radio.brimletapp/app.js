// World Radio: live stations from around the world (their addresses are in stations.json) by
// region, each with the time where it broadcasts from; one plays at a time, shown on the
// island's home and driven by the desktop's media keys.
(() => {
    'use strict';

    const Ravlo = window.Ravlo;
    const PREFS_KEY = 'prefs';
    const ALL = 'All';
    const COVERS = {Europe: 'art/europe.png', Americas: 'art/americas.png', Oceania: 'art/oceania.png'};

    const $ = (id) => document.getElementById(id);
    const view = {
        regions: $('regions'), count: $('count'), stations: $('stations'), error: $('error'),
        errorText: $('errorText'), cover: $('cover'), name: $('name'), where: $('where'),
        status: $('status'), previous: $('previous'), toggle: $('toggle'),
        toggleIcon: $('toggleIcon'), next: $('next'),
    };
    const PLAY = 'M4.5 2.5v11l9-5.5z';
    const PAUSE = 'M4 2.5h3v11H4zM9 2.5h3v11H9z';

    const cover = (station) => COVERS[station.region] || COVERS.Europe;
    const player = new RadioPlayer({
        activityId: 'radio',
        fallbackIcon: 'globe',
        describe: (station) => ({
            title: station.name,
            detail: `Live from ${station.city}`,
            artworkUrl: new URL(cover(station), location.href).href,
        }),
    });
    let prefs = {station: '', region: ALL};
    let shownCurrent = null;

    function savePrefs() {
        Ravlo.storage.set(PREFS_KEY, prefs).catch(() => {});
    }

    function localTime(zone) {
        try {
            return new Intl.DateTimeFormat(undefined, {timeZone: zone, hour: 'numeric', minute: '2-digit'})
                .format(new Date());
        } catch (e) {
            return '';
        }
    }

    function regions() {
        return [ALL, ...new Set(player.stations.map((s) => s.region))];
    }

    function renderRegions() {
        view.regions.replaceChildren(...regions().map((region) => {
            const button = document.createElement('button');
            button.textContent = region;
            button.setAttribute('aria-pressed', String(region === prefs.region));
            button.addEventListener('click', () => {
                prefs.region = region;
                savePrefs();
                renderRegions();
                renderList();
            });
            return button;
        }));
    }

    function renderList() {
        const shown = player.stations
            .map((station, index) => ({station, index}))
            .filter(({station}) => prefs.region === ALL || station.region === prefs.region);
        view.count.textContent = `${shown.length} ${shown.length === 1 ? 'station' : 'stations'}`;
        view.stations.replaceChildren(...shown.map(({station, index}) => {
            const item = document.createElement('li');
            const button = document.createElement('button');
            button.className = 'vy-list-item';
            button.dataset.index = String(index);
            const badge = document.createElement('span');
            badge.className = 'badge';
            badge.textContent = station.country;
            const words = document.createElement('div');
            words.className = 'vy-stack vy-grow';
            const name = document.createElement('span');
            name.className = 'name vy-ellipsis';
            name.textContent = station.name;
            const genre = document.createElement('span');
            genre.className = 'genre vy-ellipsis';
            genre.textContent = station.genre;
            words.append(name, genre);
            const local = document.createElement('div');
            local.className = 'local vy-stack';
            const time = document.createElement('span');
            time.className = 'time';
            time.dataset.zone = station.zone;
            time.textContent = localTime(station.zone);
            const city = document.createElement('span');
            city.className = 'city';
            city.textContent = station.city;
            local.append(time, city);
            button.append(badge, words, local);
            button.addEventListener('click', () => {
                if (index !== player.index || !player.playing)
                    player.select(index, true);
            });
            item.append(button);
            return item;
        }));
        renderCurrent();
    }

    function renderCurrent() {
        const station = player.station;
        const status = player.status;
        view.name.textContent = station ? station.name : 'Pick a station';
        view.where.textContent = station ? `${station.city} · ${localTime(station.zone)}`
                                         : 'Live radio from around the world';
        if (station)
            view.cover.src = cover(station);
        view.toggleIcon.setAttribute('d', player.playing ? PAUSE : PLAY);
        view.toggle.title = player.playing ? 'Pause' : 'Play';
        view.toggle.disabled = !station;

        const label = {connecting: 'Tuning in…', playing: 'Live', error: 'Off the air'}[status];
        view.status.hidden = !label;
        view.status.textContent = label || '';
        view.status.className = `vy-chip${status === 'playing' ? ' live' : status === 'error' ? ' trouble' : ''}`;
        view.error.hidden = status !== 'error';
        view.errorText.textContent = player.error;

        for (const item of view.stations.children) {
            const button = item.firstChild;
            button.setAttribute('aria-current', String(Number(button.dataset.index) === player.index));
        }
        // the station playing stays in sight in a long list
        const current = view.stations.querySelector('[aria-current="true"]');
        if (current && current !== shownCurrent) {
            shownCurrent = current;
            current.scrollIntoView({block: 'nearest'});
        }
        Ravlo.setChromeAction(station && player.playing ? {title: 'Pause', onAction: () => player.pause()}
                                                        : {title: ''});
    }

    view.toggle.addEventListener('click', () => player.toggle());
    view.previous.addEventListener('click', () => player.step(-1));
    view.next.addEventListener('click', () => player.step(1));
    player.onChange(() => {
        if (player.station && prefs.station !== player.station.id) {
            prefs.station = player.station.id;
            savePrefs();
        }
        renderCurrent();
    });

    // the stations' local times move on with the minutes
    setInterval(() => {
        for (const time of view.stations.querySelectorAll('.time'))
            time.textContent = localTime(time.dataset.zone);
        renderCurrent();
    }, 20000);

    Promise.all([
        fetch('stations.json').then((r) => r.json()),
        Ravlo.storage.get(PREFS_KEY).catch(() => null),
    ]).then(([stations, saved]) => {
        if (saved && typeof saved === 'object')
            prefs = Object.assign(prefs, saved);
        player.setStations(stations);
        if (!regions().includes(prefs.region))
            prefs.region = ALL;
        const last = stations.findIndex((s) => s.id === prefs.station);
        player.select(last >= 0 ? last : 0, false);
        renderRegions();
        renderList();
    }).catch((e) => {
        view.error.hidden = false;
        view.errorText.textContent = `The station list could not be read: ${e.message}`;
    });
})();
