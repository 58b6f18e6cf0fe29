/*
 * Announces the panel with true when enabled and false when disabled.
 */
#include "Scripts/Panels/PopUpPanel.h"

#include "Engine/Core/GameObject.h"

void PopUpPanel::OnEnable() { OnPopUpPanel.Invoke(&gameObject(), true); }

void PopUpPanel::OnDisable() { OnPopUpPanel.Invoke(&gameObject(), false); }
