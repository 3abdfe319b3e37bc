this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Progress Ring";
    case 'shortDisplayText': return "A ring that fills as progress is made.";
    case 'defaultNameForNewInstance': return "progressRing";
  }
};

this.defaultContentSizeInPhysicalPoints = [64, 64];
this.hasFixedContentAspectRatio = true;
this.progress = 0.25;

this.persist = function() { return { progress: this.progress }; };
this.unpersist = function(data) { if (data.progress !== undefined) this.progress = data.progress; };

this.inspectorUIDefinition = [
  { type: 'label', text: 'Progress (0 to 1)' },
  { type: 'numberinput', id: 'progress', actionBinding: 'this.onProgressChange', min: 0, max: 1, decimals: 2 }
];
// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('progress').value = this.progress;
};

this.onProgressChange = function(name) { this.progress = this.getUI().getControl(name).value; };

this.drawRing = function(ctx, w, h, progress) {
  var r = Math.min(w, h) / 2 - 4;
  ctx.lineWidth = 6;
  ctx.strokeStyle = '#dddddd';
  ctx.beginPath();
  ctx.arc(w / 2, h / 2, r, 0, Math.PI * 2, false);
  ctx.stroke();
  ctx.strokeStyle = '#2a7ae2';
  ctx.beginPath();
  ctx.arc(w / 2, h / 2, r, -Math.PI / 2, -Math.PI / 2 + Math.PI * 2 * Math.max(0, Math.min(1, progress)), false);
  ctx.stroke();
};

this.renderEditingCanvasPreview = function(canvas, editingCanvas) {
  this.drawRing(canvas.getContext('2d'), canvas.width, canvas.height, this.progress);
};

this.renderIcon = function(canvas) {
  this.drawRing(canvas.getContext('2d'), canvas.width, canvas.height, 0.7);
};

this.writeIOSInitCode = function(exporter, viewVar) {
  return viewVar + '.accessibilityValue = @"' + Math.round(this.progress * 100) + '%";\n';
};

this.writeAndroidInitCode = function(exporter, viewVar) {
  return viewVar + '.setContentDescription("' + Math.round(this.progress * 100) + '%");\n';
};
