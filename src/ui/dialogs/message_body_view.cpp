#include "ui/dialogs/message_body_view.h"

#include <string>

#include <QByteArray>
#include <QImage>
#include <QTextDocument>
#include <QUrl>

#include "mime/mail_message.h"

namespace dorvane::ui {

MessageBodyView::MessageBodyView(QWidget* parent) : QTextBrowser(parent) {
    // A click on a link would otherwise load the address into this view.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// QTextBrowser's own loadResource reads files and follows relative names from the source's
// directory: it is left out on purpose. A picture is never refused with nothing, since the
// rich text engine then loads the name from the file system itself: what it may not show
// is a blank pixel instead.
QVariant MessageBodyView::loadResource(int type, const QUrl& name) {
    const std::string bytes = PartBytes(name);
    if (type != QTextDocument::ImageResource) {
        if (bytes.empty()) return {};
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
    if (picture.isNull()) {
        picture = QImage(1, 1, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    }
    return picture;
}

std::string MessageBodyView::PartBytes(const QUrl& name) const {
    if (message_ == nullptr ||
        name.scheme().compare(QLatin1String("cid"), Qt::CaseInsensitive) != 0) {
        return {};
    }
    // "cid:" addresses are percent-encoded (RFC 2392); Content-IDs are not.
    const std::string id = name.path(QUrl::FullyDecoded).toStdString();
    const auto& attachments = message_->Attachments();
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        if (!id.empty() && attachments[i].ContentId == id) return message_->AttachmentBytes(i);
    }
    return {};
}

}  // namespace dorvane::ui
