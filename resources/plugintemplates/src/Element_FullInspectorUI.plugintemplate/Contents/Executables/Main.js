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

this.onTextChange = function(sender) { this.text = sender.text; };
this.onColorChange = function(sender) { this.textColor = sender.text; };

this.renderEditingCanvasPreview = function(canvas, controller) {
  var ctx = canvas.getContext('2d');
  ctx.fillStyle = this.textColor;
  ctx.font = '16px sans-serif';
  ctx.fillText(this.text, 8, canvas.height / 2);
};
