this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Interval Timer";
    case 'shortDisplayText': return "Runs an action again and again at a set interval.";
    case 'defaultNameForNewInstance': return "intervalTimer";
  }
};

this.isNonVisualElement = true;
this.interval = 1;

this.persist = function() { return { interval: this.interval }; };
this.unpersist = function(data) { if (data.interval !== undefined) this.interval = data.interval; };

this.inspectorUIDefinition = [
  { type: 'label', text: 'Interval (seconds)' },
  { type: 'numberinput', id: 'interval', actionBinding: 'this.onIntervalChange', min: 0.1, max: 3600, decimals: 1 }
];
// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('interval').value = this.interval;
};

this.onIntervalChange = function(name) { this.interval = this.getUI().getControl(name).value; };

this.eventInteractions = [ { id: 'tick', displayName: 'Interval elapsed' } ];

this.publishedInteractActions = function() {
  return [ { id: 'start', displayName: 'Start timer', takesArgument: false },
           { id: 'stop', displayName: 'Stop timer', takesArgument: false } ];
};

this.renderIcon = function(canvas) {
  var ctx = canvas.getContext('2d');
  var r = Math.min(canvas.width, canvas.height) * 0.4;
  ctx.strokeStyle = '#444444';
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.arc(canvas.width / 2, canvas.height / 2, r, 0, Math.PI * 2, false);
  ctx.moveTo(canvas.width / 2, canvas.height / 2);
  ctx.lineTo(canvas.width / 2, canvas.height / 2 - r * 0.8);
  ctx.stroke();
};

this.writeIOSCodeForPublishedInteractAction = function(actionId, exporter, varExpr, arg) {
  if (actionId === 'stop') return '[self.intervalTimer invalidate];\nself.intervalTimer = nil;\n';
  return 'self.intervalTimer = [NSTimer scheduledTimerWithTimeInterval:' + this.interval + ' repeats:YES block:^(NSTimer *timer) {}];\n';
};

this.writeAndroidCodeForPublishedInteractAction = function(actionId, exporter, varExpr, arg) {
  if (actionId === 'stop') return 'intervalHandler.removeCallbacksAndMessages(null);\n';
  return 'intervalHandler.postDelayed(intervalRunnable, ' + Math.round(this.interval * 1000) + ');\n';
};
