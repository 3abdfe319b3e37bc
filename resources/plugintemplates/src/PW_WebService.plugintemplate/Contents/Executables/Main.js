this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "{{DISPLAYNAME}}";
    case 'shortDisplayText': return "{{SHORTDISPLAYTEXT}}";
    case 'defaultNameForNewInstance': return "{{DEFAULTNAMEFORNEWINSTANCE}}";
  }
};

this.servicePath = '';

this.persist = function() { return { servicePath: this.servicePath }; };
this.unpersist = function(data) { if (data.servicePath !== undefined) this.servicePath = data.servicePath; };

this.inspectorUIDefinition = [
  { type: 'label', text: 'Address' },
  { type: 'textinput', id: 'servicePath', actionBinding: 'this.onPathChange' }
];
// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('servicePath').value = this.servicePath;
};

this.onPathChange = function(name) { this.servicePath = this.getUI().getControl(name).value; };

this.readDataSheetFromServiceAsync = function(servicePath, callback) {
  var client = new HttpClient();
  client.get(servicePath, function(status, body) {
    if (status !== 200) { callback(null, 'The service answered ' + status); return; }
    var rows = JSON.parse(body);
    callback(rows, null);
  });
};
