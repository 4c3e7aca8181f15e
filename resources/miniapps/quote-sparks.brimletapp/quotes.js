// Quotes kept in the app, for the first spark and for when the model cannot be asked.
window.QUOTE_SPARKS_BUILT_IN = {
    Focus: [
        {quote: 'Our life is frittered away by detail. Simplify, simplify.', author: 'Henry David Thoreau'},
        {quote: 'Well begun is half done.', author: 'Aristotle'},
        {quote: 'Knowing is not enough; we must apply.', author: 'Johann Wolfgang von Goethe'},
    ],
    Courage: [
        {quote: 'Fortune favours the bold.', author: 'Terence'},
        {quote: 'The impediment to action advances action. What stands in the way becomes the way.', author: 'Marcus Aurelius'},
        {quote: 'Begin at once to live, and count each separate day as a separate life.', author: 'Seneca'},
    ],
    Calm: [
        {quote: 'Adopt the pace of nature: her secret is patience.', author: 'Ralph Waldo Emerson'},
        {quote: 'The soul becomes dyed with the colour of its thoughts.', author: 'Marcus Aurelius'},
        {quote: 'It is not that we have a short time to live, but that we waste a lot of it.', author: 'Seneca'},
    ],
    Curiosity: [
        {quote: 'Curiosity is one of the permanent and certain characteristics of a vigorous mind.', author: 'Samuel Johnson'},
        {quote: 'Wonder is the feeling of a philosopher, and philosophy begins in wonder.', author: 'Plato'},
        {quote: 'The mind is not a vessel to be filled, but a fire to be kindled.', author: 'Plutarch'},
    ],
};
