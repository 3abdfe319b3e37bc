#include "QBTProjectInspectorsRegister.h"

#include "QBTFragmentInspector.h"
#include "QBTInspectorViewController.h"

void QBTProjectInspectorsRegister()
{
    QBTInspectorViewController::setInspectorFactory(QBTInspectorSection::Fragment,
                                                     [] { return std::make_unique<QBTFragmentInspector>(); });
}
