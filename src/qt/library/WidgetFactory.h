#pragma once
// The one C entry point of libVistrelWidget.so besides the class itself: a program that
// loads the library at run time (the Designer plugin) creates widgets through it, with no
// link-time reference to the library.

class QWidget;

extern "C" {
// A new VistrelWidget with this parent (which may be null).
QWidget* vistrel_create_widget(QWidget* parent);
using VistrelCreateWidget = QWidget* (*)(QWidget* parent);
}
