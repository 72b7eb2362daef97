#pragma once

#include <QString>

namespace module::data {

// Deployment settings of the module, from the environment or from the settings file
// ($KORVA_SETTINGS, else ~/.config/korva/dre.conf, INI format):
//   KORVA_DRE_DB            / [database] conninfo       where a connection of the module's own goes
//   KORVA_ROLE_PASSWORD     / [database] role_password  password of the suite's role
// The environment wins. Neither value is ever logged or shown.
struct ModuleSettings
{
    QString conninfo;
    QString rolePassword;

    static ModuleSettings load();
};

} // namespace module::data
