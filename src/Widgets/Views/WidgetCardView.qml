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

    WidgetCardPresenter {
        id: presenter
        card: root.model
    }

    Loader {
        id: loader
        width: root.width
        source: presenter.viewFile
        onLoaded: item.card = Qt.binding(() => root.model)
    }

    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onOpen() { root.open() }
        function onCardChange(card) { root.modelChange(card) }
    }
}
