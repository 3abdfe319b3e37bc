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
this.onPathChange = function(sender) { this.servicePath = sender.text; };

this.readDataSheetFromServiceAsync = function(servicePath, callback) {
  var client = new HttpClient();
  client.get(servicePath, function(status, body) {
    if (status !== 200) { callback(null, 'The service answered ' + status); return; }
    var rows = JSON.parse(body);
    callback(rows, null);
  });
};
