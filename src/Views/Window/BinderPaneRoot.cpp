#include "BinderPaneRoot.h"

BinderPaneRoot::BinderPaneRoot(AppState *, SplitPaneLayoutModel *, QuillsteadProjectSearchModel *, QWidget *parent)
    : SidePaneSurface(QStringLiteral("binder"), parent)
{
    setObjectName(QStringLiteral("BinderPaneRoot"));
    setAccessibleName(tr("Binder"));
}
