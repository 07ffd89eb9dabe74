#include "app/documentindicators.h"

#include <QLabel>
#include <QStatusBar>

#include "core/position.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "platform/editoradapter.h"

namespace scrivlet {

namespace {

QLabel* makeIndicator(QStatusBar* bar, const QString& name, const QString& widest)
{
    auto* label = new QLabel(bar);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // Wide enough for common values, so that the bar does not jump as the caret moves; a longer
    // text widens the label through its size hint.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 12);
    bar->addPermanentWidget(label);
    return label;
}

} // namespace

DocumentIndicators::DocumentIndicators(QStatusBar* bar, TMDIScrivletClient* client)
    : QObject(bar),
      client_(client),
      position_(makeIndicator(bar, QStringLiteral("caretPosition"), QStringLiteral("Ln 99999, Col 999"))),
      state_(makeIndicator(bar, QStringLiteral("documentState"), QStringLiteral("Modified"))),
      charset_(makeIndicator(bar, QStringLiteral("documentCharset"), QStringLiteral("windows-1252")))
{
    // The signal also comes while the document area is being destroyed: only a later refresh looks.
    connect(client, &QMdiArea::subWindowActivated, this, &DocumentIndicators::requestRefresh);
    connect(client, &TMDIScrivletClient::commandStateChanged, this, &DocumentIndicators::requestRefresh);
}

void DocumentIndicators::requestRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, &DocumentIndicators::refresh, Qt::QueuedConnection);
}

void DocumentIndicators::follow(TScrivletEdit* editor)
{
    if (editor == followed_)
        return;
    for (const QMetaObject::Connection& c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    followed_ = editor;
    if (!editor)
        return;
    // Caret moves that change neither the text nor the selection come only by this signal. (Not
    // cursorPositionChanged: listening to it makes the editor count the caret's column from the line's
    // start at every move, which costs seconds in a line of megabytes.)
    connections_ << connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (QsciScintillaBase::SC_UPDATE_CONTENT | QsciScintillaBase::SC_UPDATE_SELECTION))
            requestRefresh();
    });
}

void DocumentIndicators::refresh()
{
    refreshPending_ = false;
    TMDIScrivletChild* child = client_ ? client_->activeChild() : nullptr;
    TScrivletEdit* editor = child ? child->client : nullptr;
    follow(editor);
    if (!editor) {
        position_->clear();
        state_->clear();
        charset_->clear();
        return;
    }
    const Position caret = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    const Position lineStart = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const Position column = countCharacters(*editor, lineStart, caret);
    position_->setText(QStringLiteral("Ln %1, Col %2").arg(line + 1).arg(column + 1));
    state_->setText(editor->isModified() ? QStringLiteral("Modified") : QString());
    const DocumentCharset charset = editor->charset();
    charset_->setText(charset.asBytes ? QStringLiteral("8-bit") : QString::fromLatin1(charsetName(charset.charset)));
}

} // namespace scrivlet
