#pragma once
// The overview map window of the schema.
class TShema2DForm;

void ShowMapForm(TShema2DForm& form);
void CloseMapForm();
bool MapFormShown();
void UpdateMapForm();
