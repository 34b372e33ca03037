#include "ui/translation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace ui
{

bool installQtTranslation(QCoreApplication* application)
{
    static const char kName[] = "qt_el";
    if (!application)
        return false;
    if (application->findChild<QTranslator*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return true;
    // Owned by the application, so it outlives every window that asks it.
    auto* translator = new QTranslator(application);
    translator->setObjectName(QLatin1String(kName));
    if (!translator->load(QStringLiteral(":/translations/qt_el.qm"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace ui
