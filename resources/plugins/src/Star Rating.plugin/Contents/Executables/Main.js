this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Star Rating";
    case 'shortDisplayText': return "A row of stars that shows a rating.";
    case 'defaultNameForNewInstance': return "starRating";
  }
};

this.defaultContentSizeInPhysicalPoints = [160, 32];
this.rating = 3;
this.stars = 5;

this.persist = function() { return { rating: this.rating, stars: this.stars }; };
this.unpersist = function(data) {
  if (data.rating !== undefined) this.rating = data.rating;
  if (data.stars !== undefined) this.stars = data.stars;
};

this.inspectorUIDefinition = [
  { type: 'label', text: 'Rating' },
  { type: 'numberinput', id: 'rating', actionBinding: 'this.onRatingChange', min: 0, max: 10, decimals: 0 },
  { type: 'label', text: 'Stars' },
  { type: 'numberinput', id: 'stars', actionBinding: 'this.onStarsChange', min: 1, max: 10, decimals: 0 }
];
// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('rating').value = this.rating;
  ui.getControl('stars').value = this.stars;
};

this.onRatingChange = function(name) { this.rating = this.getUI().getControl(name).value; };
this.onStarsChange = function(name) { this.stars = this.getUI().getControl(name).value; };

this.drawStar = function(ctx, cx, cy, r, filled) {
  ctx.beginPath();
  for (var i = 0; i < 10; i++) {
    var a = Math.PI / 2 + i * Math.PI / 5;
    var rr = (i % 2 === 0) ? r : r * 0.45;
    var x = cx + Math.cos(a) * rr, y = cy - Math.sin(a) * rr;
    if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
  }
  ctx.closePath();
  ctx.fillStyle = filled ? '#f0b000' : '#dddddd';
  ctx.fill();
};

this.renderEditingCanvasPreview = function(canvas, editingCanvas) {
  var ctx = canvas.getContext('2d');
  var size = Math.min(canvas.width / this.stars, canvas.height);
  for (var i = 0; i < this.stars; i++)
    this.drawStar(ctx, size * (i + 0.5), canvas.height / 2, size * 0.45, i < this.rating);
};

this.renderIcon = function(canvas) {
  this.drawStar(canvas.getContext('2d'), canvas.width / 2, canvas.height / 2, Math.min(canvas.width, canvas.height) * 0.45, true);
};

this.writeIOSInitCode = function(exporter, viewVar) {
  return viewVar + '.accessibilityLabel = @"' + this.rating + ' of ' + this.stars + ' stars";\n';
};

this.writeAndroidInitCode = function(exporter, viewVar) {
  return viewVar + '.setContentDescription("' + this.rating + ' of ' + this.stars + ' stars");\n';
};
