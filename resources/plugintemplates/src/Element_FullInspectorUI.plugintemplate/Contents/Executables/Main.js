this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "{{DISPLAYNAME}}";
    case 'shortDisplayText': return "{{SHORTDISPLAYTEXT}}";
    case 'defaultNameForNewInstance': return "{{DEFAULTNAMEFORNEWINSTANCE}}";
  }
};

this.defaultContentSizeInPhysicalPoints = [120, 60];

this.text = 'Hello';
this.textColor = '#333333';

this.persist = function() {
  return { text: this.text, textColor: this.textColor };
};

this.unpersist = function(data) {
  if (data.text !== undefined) this.text = data.text;
  if (data.textColor !== undefined) this.textColor = data.textColor;
};

this.inspectorUIDefinition = [
  { type: 'label', text: 'Text' },
  { type: 'textinput', id: 'text', actionBinding: 'this.onTextChange' },
  { type: 'label', text: 'Colour' },
  { type: 'textinput', id: 'textColor', actionBinding: 'this.onColorChange' }
];

// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('text').value = this.text;
  ui.getControl('textColor').value = this.textColor;
};

this.onTextChange = function(name) { this.text = this.getUI().getControl(name).value; };
this.onColorChange = function(name) { this.textColor = this.getUI().getControl(name).value; };

this.renderEditingCanvasPreview = function(canvas, controller) {
  var ctx = canvas.getContext('2d');
  ctx.fillStyle = this.textColor;
  ctx.font = '16px sans-serif';
  ctx.fillText(this.text, 8, canvas.height / 2);
};
