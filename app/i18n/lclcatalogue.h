#pragma once

// Puts the French catalogue of the toolkit's own texts into the embedded text
// registry as "lclstrconsts.fr", type "PO". May be called before the
// application object exists, and more than once.
void RegisterLclFrenchCatalogue();
