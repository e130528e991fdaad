#pragma once
// The doors through which a user hands the document window a file, driven as the user does: the
// program's file chooser answered by typing, and a drop of files or folders on the list.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "mainwindow/Dlg_Main.h"
#include "ui/FileChooser.h"
#include "ui/ListBox.h"

namespace WindowDoors {

// Chooses file in the next file chooser, once it shows, as typed with Return.
inline void chooseInFileDialog(const QString &file)
{
    auto *dialog = qobject_cast<FileChooser *>(QApplication::activeModalWidget());
    if (!dialog) {
        QTimer::singleShot(10, [file] { chooseInFileDialog(file); });
        return;
    }
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    name->setText(file);
    QTest::keyClick(name, Qt::Key_Return);
}

// Runs body on the modal window of type T once it shows.
template <typename T>
void whenShown(const std::function<void(T *)> &body)
{
    auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
    if (!window) {
        QTimer::singleShot(10, [body] { whenShown<T>(body); });
        return;
    }
    body(window);
}

// Drops paths on the window's list, as dragged from a file manager.
inline void drop(Dlg_Main &w, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QWidget *target = w.LB_BounceList()->viewport();
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

} // namespace WindowDoors
