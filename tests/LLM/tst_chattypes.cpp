/*
 * Checks the chat value types and the decoder that turns a streamed reply into events. The value
 * types are tested through their error wording, their equality and a round trip through JSON, with
 * damaged JSON refused. The decoder is fed bytes, appends events to a list the caller owns, and
 * keeps the joined text and the stop reason for reading afterwards. finish() comes after the last
 * feed() where the stream may end in the middle of a line.
 */
#include "LLM/ChatTypes.h"
#include "LLM/ClaudeStreamDecoder.h"
#include "Platform/Desktop/TrayAvailability.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>

class TestChatTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A 401 gets fixed wording and the server's message is left out. The other HTTP codes show the
    // number and the message, and an API error shows its message alone.
    void errorDescriptions_data()
    {
        QTest::addColumn<LLMError>("error");
        QTest::addColumn<QString>("description");
        QTest::newRow("401") << LLMError::http(401, QStringLiteral("invalid x-api-key"))
                             << QStringLiteral("Invalid API key.");
        // With no message the prefix stays as it is, including the colon and the space after it.
        QTest::newRow("529 without message")
            << LLMError::http(529, QString()) << QStringLiteral("Error 529: ");
        QTest::newRow("500") << LLMError::http(500, QStringLiteral("boom"))
                             << QStringLiteral("Error 500: boom");
        QTest::newRow("api") << LLMError::api(QStringLiteral("Overloaded"))
                             << QStringLiteral("Overloaded");
    }

    void errorDescriptions()
    {
        QFETCH(LLMError, error);
        QFETCH(QString, description);
        QCOMPARE(error.description(), description);
    }

    // The missing-key line sends the user to the tray's menu only when the desktop shows a tray.
    void missingKeyNamesAWayToSettingsThatExists()
    {
        TrayAvailability tray(true);
        TrayAvailability::setShared(&tray);
        // The shared pointer refers to a local object. The guard is declared after tray, so it
        // runs first and clears the pointer while tray still exists, also when a failing QCOMPARE
        // returns early.
        auto restore = qScopeGuard([] { TrayAvailability::setShared(nullptr); });
        QCOMPARE(LLMError::missingKey().description(),
                 QStringLiteral("API key is missing. Open Settings… from the menu."));
        // A new error is made after the switch, so this does not settle whether the tray is looked
        // up when the error is created or when it is described.
        tray.setAvailable(false);
        QCOMPARE(LLMError::missingKey().description(),
                 QStringLiteral("API key is missing. Open Settings… with brimlet --settings or "
                                "the launcher's Settings action."));
    }

    void sourceLinksKeyOnTheirAddress()
    {
        // Two links to one address share an id though their titles differ, while comparing the
        // links themselves takes the title into account.
        const SourceLink a {QStringLiteral("A"), QStringLiteral("https://x.org")};
        const SourceLink b {QStringLiteral("B"), QStringLiteral("https://x.org")};
        QCOMPARE(a.id(), b.id());
        QVERIFY(a != b);
        QCOMPARE(SourceLink::fromJson(a.toJson()), a);
        // A missing url, or a title that is a number, yields no link at all rather than one with
        // empty fields.
        QVERIFY(!SourceLink::fromJson(QJsonObject {{"title", "A"}}));
        QVERIFY(!SourceLink::fromJson(QJsonObject {{"title", 1}, {"url", "u"}}));
    }

    void messageCoding()
    {
        const ChatMessage question = ChatMessage::user(QStringLiteral("hi"));
        const QJsonObject coded = question.toJson();
        // A message that answers no tool call leaves the key out instead of writing it empty.
        QVERIFY(!coded.contains("toolCallId"));
        QCOMPARE(ChatMessage::fromJson(coded), question);

        const ChatMessage withCalls = ChatMessage::assistant(
            QStringLiteral("x"),
            {{QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("{}")}});
        QCOMPARE(ChatMessage::fromJson(withCalls.toJson()), withCalls);
        const ChatMessage result
            = ChatMessage::toolResult(QStringLiteral("1"), QStringLiteral("r"), true);
        QCOMPARE(ChatMessage::fromJson(result.toJson()), result);
        // Equal messages must hash alike, or lookups in a QHash or QSet would miss a message that
        // was saved and read back.
        QCOMPARE(qHash(ChatMessage::fromJson(result.toJson()).value()), qHash(result));

        QJsonObject system = coded;
        system.insert("role", "system");
        QVERIFY(!ChatMessage::fromJson(system));
        // The flag is required even on a plain user message, where it has no tool result to
        // describe.
        QJsonObject noFlag = coded;
        noFlag.remove("toolIsError");
        QVERIFY(!ChatMessage::fromJson(noFlag));
        // This call has an id and a name but no input. One incomplete call makes the whole message
        // unreadable; it is not skipped.
        QJsonObject badCall = withCalls.toJson();
        badCall.insert("toolCalls", QJsonArray {QJsonObject {{"id", "1"}, {"name", "t"}}});
        QVERIFY(!ChatMessage::fromJson(badCall));
    }

    // The decoder must give the same events however the bytes are cut into pieces.
    void decoderIgnoresHowBytesArrive()
    {
        // The stream mixes the line ends CRLF, CR and LF, puts a tab after one "data:" and a
        // no-break space after one JSON object. Its last line has no line end, so only finish()
        // can tell that it is complete.
        const QByteArray stream
            = "event: message_start\r\ndata: {\"type\":\"message_start\"}\r\n\r\n"
              "data: "
              "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":"
              "\"Привет, \"}}\r"
              "data:\t{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\","
              "\"text\":\"мир\"}}\u00a0\n"
              "data: "
              "{\"type\":\"content_block_start\",\"content_block\":{\"type\":\"tool_use\",\"id\":"
              "\"t\",\"name\":\"n\"}}\n"
              "data: "
              "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"input_json_delta\","
              "\"partial_json\":\"{\\\"a\\\"\"}}\n"
              "data: "
              "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"input_json_delta\","
              "\"partial_json\":\":1}\"}}\n"
              "data: {\"type\":\"content_block_stop\"}\n"
              "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"tool_use\"}}\n"
              "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}";

        // Decodes the stream in pieces of the given size with a fresh decoder, the last piece
        // being whatever is left. Tool calls are listed by their input JSON and other events by
        // their text, so one list shows both content and order.
        auto decode = [&](qsizetype piece) {
            ClaudeStreamDecoder decoder;
            QList<ChatEvent> events;
            for (qsizetype i = 0; i < stream.size(); i += piece)
                decoder.feed(QByteArrayView(stream).sliced(i, std::min(piece, stream.size() - i)),
                             events);
            decoder.finish(events);
            QStringList out;
            for (const ChatEvent &e : events)
                out << (e.kind == ChatEvent::Kind::ToolUse ? e.toolCall.inputJSON : e.text);
            return std::make_tuple(out, decoder.text(), decoder.stopReason());
        };
        const auto whole = decode(stream.size());
        // The tool's start gives the status line "Using n…", and its two input pieces are joined
        // into {"a":1}.
        QCOMPARE(std::get<0>(whole),
                 QStringList({QStringLiteral("Привет, "), QStringLiteral("мир"),
                              QStringLiteral("Using n…"), QStringLiteral(R"({"a":1})")}));
        // The status line is an event but not part of the reply's text.
        QCOMPARE(std::get<1>(whole), QStringLiteral("Привет, мир"));
        // The stream names tool_use first and end_turn later; the later reason replaces the
        // earlier one.
        QCOMPARE(std::get<2>(whole), QStringLiteral("end_turn"));
        // Pieces of one byte split each two-byte Cyrillic letter and each CRLF pair, so the
        // decoder has to carry both over from one feed() to the next.
        for (qsizetype piece : {1, 2, 3, 7, 64})
            QCOMPARE(decode(piece), whole);
    }

    // Text pieces in every form their JSON may take: each gives exactly the text of the piece,
    // however its members are ordered or spaced and whatever escapes it holds.
    void decoderReadsTextPieces_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("texts");
        // Wraps a text as a list of one. An empty list in a row means that no event is expected,
        // which differs from one event with empty text.
        const auto one = [](const QString &text) { return QStringList {text}; };
        QTest::newRow("as the API writes it") << QByteArray(
            R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hi"}})")
                                              << one(QStringLiteral("Hi"));
        QTest::newRow("members sorted, index 12") << QByteArray(
            R"({"delta":{"text":"Hi","type":"text_delta"},"index":12,"type":"content_block_delta"})")
                                                  << one(QStringLiteral("Hi"));
        QTest::newRow("blanks between tokens")
            << QByteArray("{ \"type\" :\t\"content_block_delta\" , \"delta\" : { \"type\" : "
                          "\"text_delta\" , \"text\" : \" a b \" } }")
            << one(QStringLiteral(" a b "));
        QTest::newRow("escapes") << QByteArray(
            "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":"
            "\"\\\"q\\\" \\\\ \\/ \\b\\f\\n\\r\\t \\u00e9\\u20AC\\u0041\"}}")
                                 << one(QStringLiteral("\"q\" \\ / \b\f\n\r\t é€A"));
        // The two escapes form one character: 0x10000 + 0x3D × 0x400 + 0x200 = 0x1F600.
        QTest::newRow("escaped surrogate pair") << QByteArray(
            R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"a\ud83d\ude00b"}})")
                                                << one(QStringLiteral("a\U0001F600b"));
        QTest::newRow("UTF-8 beside escapes") << QByteArray(
            "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":"
            "\"\xc2\xab\\\"\xd0\xb1\xd1\x8b\\\"\xc2\xbb \xf0\x9f\x98\x80\"}}")
                                              << one(QStringLiteral("«\"бы\"» \U0001F600"));
        // The hex escape stops at the x only because x is not a hex digit; a letter from a to f
        // there would be read into it.
        QTest::newRow("byte order mark kept")
            << QByteArray("{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\","
                          "\"text\":\"\xef\xbb\xbfx\"}}")
            << one(QStringLiteral("\uFEFFx"));
        // The byte 0xFF never occurs in UTF-8, so it becomes U+FFFD, and the escape after it is
        // still read.
        QTest::newRow("not UTF-8") << QByteArray("{\"type\":\"content_block_delta\",\"delta\":{"
                                                 "\"type\":\"text_delta\",\"text\":\"a\xff\\n\"}}")
                                   << one(QStringLiteral("a\uFFFD\n"));
        QTest::newRow("empty text") << QByteArray(
            R"({"type":"content_block_delta","delta":{"type":"text_delta","text":""}})")
                                    << one(QString());
        QTest::newRow("member of no interest") << QByteArray(
            R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"x","extra":[1,{"a":null}]}})")
                                               << one(QStringLiteral("x"));
        // The delta's type decides, so a text member inside another kind of delta gives no event.
        QTest::newRow("other delta") << QByteArray(
            R"({"type":"content_block_delta","delta":{"type":"input_json_delta","text":"x"}})")
                                     << QStringList();
        QTest::newRow("text not a string") << QByteArray(
            R"({"type":"content_block_delta","delta":{"type":"text_delta","text":7}})")
                                           << QStringList();
        // JSON allows no leading zero in a number, so the whole line is dropped although its text
        // could be read.
        QTest::newRow("index with a leading zero") << QByteArray(
            R"({"type":"content_block_delta","index":01,"delta":{"type":"text_delta","text":"x"}})")
                                                   << QStringList();
        QTest::newRow("unclosed") << QByteArray(
            R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"x"})")
                                  << QStringList();
        QTest::newRow("trailing bytes") << QByteArray(
            R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"x"}} x)")
                                        << QStringList();
        // the JSON parser reads an escape it does not know as the character escaped
        QTest::newRow("unknown escape") << QByteArray("{\"type\":\"content_block_delta\",\"delta\":"
                                                      "{\"type\":\"text_delta\",\"text\":\"\\x\"}}")
                                        << one(QStringLiteral("x"));
    }

    void decoderReadsTextPieces()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, texts);
        ClaudeStreamDecoder decoder;
        QList<ChatEvent> events;
        // The line end completes the line, so the events must be there without a call to finish().
        decoder.feed("data: " + payload + "\n", events);
        QStringList read;
        for (const ChatEvent &event : events) {
            QCOMPARE(event.kind, ChatEvent::Kind::TextDelta);
            read.append(event.text);
        }
        QCOMPARE(read, texts);
        QCOMPARE(decoder.text(), texts.join(QString()));
    }

    void decoderDropsOverlongLines()
    {
        ClaudeStreamDecoder decoder;
        QList<ChatEvent> events;
        const QByteArray junk(1024 * 1024, 'x');
        // No line end comes before the last feed, so the prefix and nine pieces of 1 MiB form a
        // single line.
        decoder.feed("data: ", events);
        for (int i = 0; i < 9; ++i)
            decoder.feed(junk, events);
        // The leading line end closes the long line. The one after it must decode normally, which
        // shows that dropping a line leaves the decoder usable.
        decoder.feed("\ndata: "
                     "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\","
                     "\"text\":\"ok\"}}\n",
                     events);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().text, QStringLiteral("ok"));
    }
};

// These tests open no window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestChatTypes)
#include "tst_chattypes.moc"
