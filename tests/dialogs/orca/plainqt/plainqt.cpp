// SPDX-License-Identifier: BSD-3-Clause
// The smallest Qt Widgets window that shows two things a screen reader meets
// with Qt's own accessibility, without any code of the plug-in:
//  - Tab into the second line edit: Qt selects its text before it reports
//    the focus, and the reader reads the text twice.
//  - The button changes its own accessible description, which Qt reports as
//    a DescriptionChanged event: the way a reader could be made to speak a
//    message without an announcement event.
// hear.py --plain walks it with Orca speaking.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain Qt"));
    auto *first = new QLineEdit(QStringLiteral("anna"), &window);
    first->setAccessibleName(QStringLiteral("First name"));
    auto *second = new QLineEdit(QStringLiteral("jonas"), &window);
    second->setAccessibleName(QStringLiteral("Second name"));
    auto *button = new QPushButton(QStringLiteral("Describe"), &window);
    // Each change of the description is one DescriptionChanged event;
    // QWidget sends it itself, and the event below is the same once more, as
    // a widget of one's own would send it.
    QObject::connect(button, &QPushButton::clicked, button, [button] {
        button->setAccessibleDescription(QStringLiteral("The description changed"));
        QAccessibleEvent event(button, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    });
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(button);
    window.show();
    return app.exec();
}
