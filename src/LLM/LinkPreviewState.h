#pragma once

#include <QImage>
#include <QUrl>
#include <optional>

// The answer thumbnail's state as the island publishes it.
//  - Loading: the page is known and its image is being looked up or loaded;
//  - Ready: the image to show for the page; `fadesIn` when it was just downloaded rather than
//    taken from the image cache;
//  - Fallback: no image; the page when one is known;
//  - None: no preview;
//  - Reserved: the thumbnail's room is held before anything is known of the page.
class LinkPreviewState
{
public:
    enum class Kind { Loading, Ready, Fallback, None, Reserved };

    LinkPreviewState() = default;
    static LinkPreviewState loading(const QUrl &page) { return {Kind::Loading, page, {}, false}; }
    static LinkPreviewState ready(const QImage &image, const QUrl &page, bool fadesIn)
    {
        return {Kind::Ready, page, image, fadesIn};
    }
    static LinkPreviewState fallback(const std::optional<QUrl> &page)
    {
        return {Kind::Fallback, page, {}, false};
    }
    static LinkPreviewState none() { return {}; }
    static LinkPreviewState reserved() { return {Kind::Reserved, std::nullopt, {}, false}; }

    Kind kind() const { return m_kind; }
    // The page of Loading, Ready and Fallback (possibly none for Fallback).
    std::optional<QUrl> pageURL() const { return m_page; }
    QImage image() const { return m_image; }
    bool fadesIn() const { return m_fadesIn; }

private:
    LinkPreviewState(Kind kind, std::optional<QUrl> page, QImage image, bool fadesIn)
        : m_kind(kind)
        , m_page(std::move(page))
        , m_image(std::move(image))
        , m_fadesIn(fadesIn)
    {
    }

    Kind m_kind = Kind::None;
    std::optional<QUrl> m_page;
    QImage m_image;
    bool m_fadesIn = false;
};
