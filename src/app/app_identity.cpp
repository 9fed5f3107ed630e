// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_identity.h"

QString app_id() {
    return QStringLiteral(ZELVARO_APP_ID);
}

QIcon app_icon() {
    return QIcon(QStringLiteral(":/icons/" ZELVARO_APP_ID ".svg"));
}
