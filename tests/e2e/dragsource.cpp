// A small window for the end-to-end tests that drags a file into another program the way a file
// manager does: a press on it starts a drag carrying the file's URL as text/uri-list.
// Usage: e2e_dragsource FILE
// The window is titled "drag source" and sits at (20, 20), 200 by 120; it prints "dropped" or
// "not dropped" when the drag ends. It stays running until it is ended: the program the file was
// dropped on fetches the dragged data from it after the drop, as it would from a file manager.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QUrl url) : url_(std::move(url))
    {
        setWindowTitle(QStringLiteral("drag source"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        data->setUrls({url_});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("%s\n", action == Qt::CopyAction ? "dropped" : "not dropped");
        std::fflush(stdout);
    }

private:
    QUrl url_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: e2e_dragsource FILE\n");
        return 2;
    }
    DragSource source(QUrl::fromLocalFile(QFileInfo(arguments.at(1)).absoluteFilePath()));
    source.setGeometry(20, 20, 200, 120);
    source.show();
    return QApplication::exec();
}
