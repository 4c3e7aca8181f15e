import QtQuick
import Brimlet.Widgets.Views

// The one view through which the island shows a widget card: it picks the card view of the
// card's kind and hands it the card. The editable cards' changes come back as `modelChange`
// with the changed card; the owner decides whether to keep it and hand it back as `model`. A
// card of the same kind handed back keeps its view (and the view's state); another kind gets a
// new view.
Item {
    id: root

    // the card in its coded form
    property var model: ({})
    signal open()
    signal modelChange(var card)

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    // A kind's view is made with its card, so that it lays out and draws once for its first
    // frame (made empty and handed the card after, it did all of that twice). A later card of
    // the same kind goes to the view there is; a view never sees a card of another kind.
    function show() {
        const file = presenter.viewFile
        if (file === loader.viewFile) {
            if (loader.item && loader.item.card !== root.model)
                loader.item.card = root.model
            return
        }
        loader.viewFile = file
        if (file.length > 0)
            loader.setSource(file, {card: root.model})
        else
            loader.source = ""
    }

    WidgetCardPresenter {
        id: presenter
        card: root.model
        onCardChanged: root.show()
    }

    Component.onCompleted: show()

    Loader {
        id: loader
        // the kind's view file the loader holds
        property string viewFile
        width: root.width
    }

    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onOpen() { root.open() }
        function onCardChange(card) { root.modelChange(card) }
    }
}
