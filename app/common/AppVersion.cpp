/*
 * Returns the version text the build supplies as TNV_PROJECT_VERSION.
 */
#include "app/common/AppVersion.h"

QString AppVersionString() { return QStringLiteral(TNV_PROJECT_VERSION); }
