#pragma once

#include <QString>

class QBTClipBaseElement;

// The class names of elements that write their own view class, one function per platform, for every
// writer that needs them (the screen writers and the element view descriptions).

// iOS: the element's coalesced class name when it answers a non-empty one for the prefix (the first three
// characters of the class-name base), else "<base><Var>View": the base is the screen's view controller
// class name up to its last "ViewController" (all of it without one), Var the variable name without a
// leading "elem", first letter upper-cased. elemTitle on HomeViewController → HomeTitleView.
QString QBTCustomIOSViewClassName(const QBTClipBaseElement& element, const QString& viewControllerClassName,
                                  const QString& varName);
QString QBTIOSClassNameBase(const QString& viewControllerClassName);
// The same name without asking the element for a coalesced one: "<base><Var>View".
QString QBTPlainIOSViewClassName(const QString& viewControllerClassName, const QString& varName);

// Android: "<base><Var>View", or "<base><Var>" for a non-visual element: the base is the screen's class
// name before its last "Fragment" (all of it without one), Var the variable name without its leading "m",
// first letter upper-cased. mTitle on HomeFragment → HomeTitleView.
QString QBTCustomAndroidViewClassName(const QBTClipBaseElement& element, const QString& fragmentClassName,
                                      const QString& varName);
QString QBTAndroidClassNameBase(const QString& fragmentClassName);
