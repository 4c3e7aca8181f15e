// The player both radio examples share: one audio element playing one station's live stream,
// published to the island as a media activity (its row on the home, the desktop's media
// controls and media keys) and answering the actions those send back.
//
// A stream that fails to start or breaks off is reported through `error`, never retried behind
// the user's back: the page shows the text and the user picks again.
(() => {
    'use strict';

    const Ravlo = window.Ravlo;
    // A stream that has not started playing this long after asking is taken as unreachable.
    const CONNECT_TIMEOUT_MS = 15000;
    // A live stream paused longer than this starts again from now instead of from its buffer.
    const STALE_AFTER_MS = 20000;

    class RadioPlayer {
        // options: activityId, fallbackIcon, describe(station) -> {title, detail, artworkUrl}
        constructor(options) {
            this.options = options;
            this.stations = [];
            this.index = -1;
            this.status = 'idle'; // 'idle', 'connecting', 'playing', 'paused', 'error'
            this.error = '';
            this.listeners = [];
            this.pausedAt = 0;
            this.connectTimer = 0;
            this.engaged = false; // nothing shows on the island before the first play

            const audio = new Audio();
            audio.preload = 'none';
            this.audio = audio;
            audio.addEventListener('playing', () => {
                clearTimeout(this.connectTimer);
                this.set('playing', '');
            });
            audio.addEventListener('waiting', () => {
                if (this.status === 'playing')
                    this.set('connecting', '');
            });
            // paused by us, by another app starting its media or by the island
            audio.addEventListener('pause', () => {
                if (this.status === 'playing' || this.status === 'connecting') {
                    this.pausedAt = Date.now();
                    clearTimeout(this.connectTimer);
                    this.set('paused', '');
                }
            });
            audio.addEventListener('error', () => this.fail(this.describeMediaError()));
            audio.addEventListener('ended', () => this.fail('The station stopped sending.'));
        }

        get station() {
            return this.stations[this.index] || null;
        }

        get playing() {
            return this.status === 'playing' || this.status === 'connecting';
        }

        onChange(listener) {
            this.listeners.push(listener);
        }

        setStations(stations) {
            this.stations = stations;
        }

        select(index, autoplay) {
            if (index < 0 || index >= this.stations.length)
                return;
            this.index = index;
            this.audio.removeAttribute('src');
            this.audio.load();
            if (autoplay)
                this.play(true);
            else
                this.set('idle', '');
        }

        play(fresh) {
            const station = this.station;
            if (!station)
                return;
            const stale = this.pausedAt && Date.now() - this.pausedAt > STALE_AFTER_MS;
            if (fresh || stale || !this.audio.getAttribute('src'))
                this.audio.src = station.stream;
            this.pausedAt = 0;
            this.engaged = true;
            this.set('connecting', '');
            clearTimeout(this.connectTimer);
            this.connectTimer = setTimeout(() => {
                if (this.status === 'connecting')
                    this.fail(`${station.name} is not answering. The station may be off the air, `
                              + 'or the connection is down.');
            }, CONNECT_TIMEOUT_MS);
            const started = this.audio.play();
            if (started && started.catch)
                started.catch((e) => {
                    if (e && e.name !== 'AbortError')
                        this.fail(this.describePlayError(e));
                });
        }

        pause() {
            this.audio.pause();
        }

        toggle() {
            if (this.playing)
                this.pause();
            else
                this.play(this.status === 'error');
        }

        step(delta) {
            if (this.stations.length === 0)
                return;
            const next = (this.index + delta + this.stations.length) % this.stations.length;
            this.select(next, true);
        }

        setVolume(volume) {
            this.audio.volume = Math.min(1, Math.max(0, volume));
        }

        // What the desktop's media controls and the island's media buttons ask.
        act(action) {
            if (action === 'togglePlay')
                this.toggle();
            else if (action === 'play')
                this.playing || this.play(false);
            else if (action === 'pause')
                this.pause();
            else if (action === 'next')
                this.step(1);
            else if (action === 'previous')
                this.step(-1);
        }

        fail(message) {
            clearTimeout(this.connectTimer);
            this.audio.removeAttribute('src');
            this.audio.load();
            this.set('error', message);
        }

        describeMediaError() {
            const name = this.station ? this.station.name : 'The station';
            const code = this.audio.error ? this.audio.error.code : 0;
            if (code === 2)
                return `${name} could not be reached: the network dropped the stream.`;
            if (code === 3 || code === 4)
                return `${name} sends a stream this player cannot play.`;
            return `${name} could not be played.`;
        }

        describePlayError(e) {
            const name = this.station ? this.station.name : 'The station';
            if (e.name === 'NotSupportedError')
                return `${name} could not be reached, or sends a stream this player cannot play.`;
            if (e.name === 'NotAllowedError')
                return 'Playback was blocked. Press play again.';
            return `${name} could not be played: ${e.message}`;
        }

        set(status, error) {
            this.status = status;
            this.error = error;
            this.publish();
            for (const listener of this.listeners)
                listener();
        }

        // The island's row for the station: from the first play on, playing or not.
        publish() {
            const station = this.station;
            if (!station || !this.engaged) {
                Ravlo.clearActivity(this.options.activityId);
                return;
            }
            const shown = this.options.describe(station);
            Ravlo.setActivity({
                id: this.options.activityId,
                kind: 'media',
                title: shown.title,
                detail: this.status === 'error' ? 'Stream unavailable'
                    : this.status === 'connecting' ? 'Connecting…' : shown.detail,
                icon: this.options.fallbackIcon,
                artworkUrl: shown.artworkUrl || null,
                playing: this.playing,
                onAction: (action) => this.act(action),
            });
        }
    }

    window.RadioPlayer = RadioPlayer;
})();
