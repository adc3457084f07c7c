// The framework's own services, registered with every new component manager
// from one component table, like any other module.
#pragma once
#include "host/qv_module.h"

namespace corvo {

const qvModuleInfo& BuiltinModuleInfo();

// Constructors of the built-in components, each in the file of its service.
Result CreateCategoryManager(qvISupports* outer, const QvID& iid, void** result);
Result CreateSupportsCString(qvISupports* outer, const QvID& iid, void** result);
Result CreateArray(qvISupports* outer, const QvID& iid, void** result);
Result CreateObserverService(qvISupports* outer, const QvID& iid, void** result);
Result CreatePreferences(qvISupports* outer, const QvID& iid, void** result);
Result CreateStringBundleService(qvISupports* outer, const QvID& iid, void** result);
Result CreateCaseConversion(qvISupports* outer, const QvID& iid, void** result);
Result CreateWin32Locale(qvISupports* outer, const QvID& iid, void** result);

}  // namespace corvo
