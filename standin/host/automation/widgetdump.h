// SPDX-License-Identifier: BSD-3-Clause
#ifndef WIDGETDUMP_H
#define WIDGETDUMP_H

#include "jsonvalues.h"

class QObject;
class QWidget;

// What a person sees of a widget, as the members of a "widget" event.
namespace WidgetDump {

// The class name an object reports, as messages and dumps name windows and
// widgets ("QelSimSetup", "QPushButton").
QString className(const QObject *object);

// name, class, visible (within its window), enabled, and where the widget
// has them text, checked, items and current, page, toolTip. A window
// gives its own visible, enabled, title and modal instead.
JsonValues::Fields of(const QWidget *widget, const QString &name);
} // namespace WidgetDump

#endif // WIDGETDUMP_H
