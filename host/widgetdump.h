#ifndef WIDGETDUMP_H
#define WIDGETDUMP_H

#include "jsonvalues.h"

class QWidget;

// What a person sees of a widget, as the members of a "widget" event.
class WidgetDump
{
public:
    // name, class, visible (within its window), enabled, and where the widget
    // has them text, checked, items and current, page, toolTip. A window
    // gives its own visible, enabled, title and modal instead.
    static JsonValues::Fields of(const QWidget *widget, const QString &name);
};

#endif // WIDGETDUMP_H
