#include "documents/document.h"

namespace scrivlet {

Document::Document(QObject* parent) : QObject(parent) {}

// The attachments end first, while the document's name and charset are still there to be read.
Document::~Document()
{
    attachments_.clear();
}

} // namespace scrivlet
